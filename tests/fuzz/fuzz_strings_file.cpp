// Feeds arbitrary bytes to the strings-file reader: it must give a dictionary or throw
// std::runtime_error, never crash, leak or overrun.
#include "formats/strings_file.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    try {
        formats::parseStringsFile(std::string(reinterpret_cast<const char *>(data), size),
                                  "Localizable.strings");
    } catch (const std::exception &) {
    }
    return 0;
}
