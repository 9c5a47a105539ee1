// The rules a value must follow before bundle-make writes it: into a file name, into
// the bundle identifier, or into the Info.plist. Each throws UsageError naming the
// option, the value and what is wrong with it.
#pragma once

#include <optional>
#include <string>

namespace bundle_make {

// A name that becomes NAME.app and Contents/MacOS/NAME: not empty, not "." or "..",
// no "/", no ":" (the launcher refuses a bundle path holding one), no control
// characters, valid UTF-8.
void checkBundleName(const std::string &name);

// Reverse-DNS: two or more components of letters, digits and hyphens, separated by
// dots (org.example.viewer).
void checkBundleIdentifier(const std::string &identifier);

// Why, on a Mac, the application cannot set its users' default-option overrides
// through java.util.prefs with this (valid) identifier; absent when it can. The
// launcher reads them from the identifier's own defaults, and java.util.prefs keeps
// the node /<identifier path>/JVMOptions in the file named after the node's first
// three components: the two agree only for an identifier of three components.
std::optional<std::string> preferencesReachProblem(const std::string &identifier);

// A text that goes into the Info.plist: valid UTF-8, and only characters an XML
// property list keeps as they are (no control characters but tab and line feed).
void checkPlistText(const std::string &option, const std::string &text);

// A file or folder name placed in the bundle that ends up on the class path or in a
// runtime path, where ":" separates entries: no ":", no control characters.
void checkPlacedName(const std::string &what, const std::string &name);

} // namespace bundle_make
