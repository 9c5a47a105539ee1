// Feeds arbitrary bytes to the property-list reader: it must give a value or nothing,
// never crash, leak or overrun.
#include "platform/posix/plist_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    try {
        platform::posix::parsePropertyList(std::string(reinterpret_cast<const char *>(data), size));
    } catch (const std::exception &) {
    }
    return 0;
}
