#pragma once

#include <string>

namespace testing_support {

// The binary property list libplist writes for the XML one given. Throws
// std::invalid_argument when the XML is not a property list.
std::string binaryPlistFromXml(const std::string &xml);

} // namespace testing_support
