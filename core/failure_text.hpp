// The reason a failed launch shows: the bundle's text for a failure key.
#pragma once

#include "platform/platform.hpp"

#include <string>

namespace core {

// The bundle's localized text for the key; the key itself when the bundle has none,
// and also when its strings file cannot be read, which then gets a log line of its
// own: a packaging slip in the strings must not take the place of the reason the
// launch failed.
std::string failureText(platform::Platform &platform, const char *key);

} // namespace core
