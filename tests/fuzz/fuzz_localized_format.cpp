// The one-integer substitution of localized formats: bundle text never reaches
// printf, whatever it holds.
#include "core/text.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string format(reinterpret_cast<const char *>(data), size);
    std::string result = core::substituteInteger(format, 2147483647);
    // The result never grows by more than the one number it inserts.
    if (result.size() > format.size() + 10)
        __builtin_trap();
    // Without a "%" the text passes through unchanged.
    if (format.find('%') == std::string::npos && result != format)
        __builtin_trap();
    return 0;
}
