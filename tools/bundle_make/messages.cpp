#include "tools/bundle_make/messages.hpp"

#include <iostream>

namespace bundle_make {

void warn(const std::string &text) {
    std::cerr << "bundle-make: warning: " << text << "\n";
}

} // namespace bundle_make
