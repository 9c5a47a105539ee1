#include "support/binary_plist.hpp"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

std::string binaryPlistFromXml(const std::string &xml) {
    plist_t tree = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &tree);
    if (tree == nullptr)
        throw std::invalid_argument("not an XML property list: " + xml);
    char *binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(tree, &binary, &length);
    plist_free(tree);
    std::string bytes(binary, length);
    std::free(binary);
    return bytes;
}

} // namespace testing_support
