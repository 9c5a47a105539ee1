// The one-integer substitution of localized formats: bundle text never reaches
// printf, whatever it holds.
#include "core/text.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string format(reinterpret_cast<const char *>(data), size);
    std::string result = core::substituteInteger(format, 2147483647);
    // The result never grows by more than the one placeholder it fills, however wide
    // the text asks it to be.
    if (result.size() > format.size() + core::kWidestFilledPlaceholder)
        __builtin_trap();
    // Without a "%" the text passes through unchanged.
    if (format.find('%') == std::string::npos && result != format)
        __builtin_trap();
    return 0;
}
