// The boolean reading of Info.plist texts and the integer reading next to it.
#include "formats/value.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    bool reading = formats::stringBoolValue(text);
    int number = formats::stringIntValue(text);
    // A text that reads as a non-zero number always reads as true.
    if (number != 0 && !reading &&
        text.find_first_not_of(" \t\n\v\f\r+-0123456789") == std::string::npos)
        __builtin_trap();
    return 0;
}
