// What bundle-make tells the packager on standard error while it works: warnings,
// which always show, each beginning "warning:" after the program's name, so that one
// search finds them all.
#pragma once

#include <string>

namespace bundle_make {

// "bundle-make: warning: TEXT" and a line end.
void warn(const std::string &text);

} // namespace bundle_make
