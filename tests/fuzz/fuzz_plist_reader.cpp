// Feeds arbitrary bytes to the property-list reader: it must give a value or nothing,
// never crash, leak or overrun, and a reason only for what it refused.
#include "formats/plist_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    try {
        formats::PropertyListRead read =
            formats::readPropertyList(std::string(reinterpret_cast<const char *>(data), size));
        if (read.value && !read.problem.empty())
            std::abort(); // a value read, yet a problem named
    } catch (const std::exception &) {
    }
    return 0;
}
