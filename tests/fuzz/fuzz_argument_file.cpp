// Feeds arbitrary bytes to the argument-file reader: it must give a list or throw
// std::runtime_error, never crash, leak or overrun.
#include "formats/argument_file.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    try {
        formats::splitArgumentFile(std::string(reinterpret_cast<const char *>(data), size));
    } catch (const std::exception &) {
    }
    return 0;
}
