// A refusal of bundle-make's input: what was wrong, in words fit for the packager.
// bundle-make prints it and exits with status 2, having left nothing behind.
#pragma once

#include <stdexcept>

namespace bundle_make {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace bundle_make
