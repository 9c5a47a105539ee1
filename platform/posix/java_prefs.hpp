// The user's Java preferences store as the JDK's FileSystemPreferences keeps it on
// Linux, read without a JVM: the node /com/example/viewer is the folder
// <userRoot>/com/example/viewer, its entries are in prefs.xml there, and each child
// node is a subfolder. An application stores its users' settings there with
// java.util.prefs, and the launcher reads them back as user defaults.
#pragma once

#include "formats/value.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::posix {

// The user root under a home folder: <home>/.java/.userPrefs
std::string javaPrefsUserRoot(const std::string &home);

// The system properties ("-Dname=value") a list of JVM options sets; the last
// setting of a name wins, as in the JVM, and "-Dname" alone sets the empty text.
std::map<std::string, std::string> jvmSystemProperties(const std::vector<std::string> &options);

// The user root of a JVM given these system properties (name to value): under the
// folder java.util.prefs.userRoot names, else under user.home, which the JVM takes from
// the user database (`databaseHome`), and, where that has no entry, from HOME
// (`homeVariable`) as current JDKs do. A relative property is taken from the current
// folder, as the JVM does. Absent when there is no folder at all.
std::optional<std::string>
javaPrefsUserRootFor(const std::map<std::string, std::string> &jvmProperties,
                     const std::optional<std::string> &databaseHome,
                     const std::optional<std::string> &homeVariable);

// The node a user-defaults key names: "/com/example/viewer/" is the node
// /com/example/viewer. The answer holds the node's own entries as texts and, for each
// child node with a prefs.xml, "<child name>/" with a dictionary of the child's
// entries. Absent when the key is not of the form "/name/.../" with no empty name, or
// when the node does not exist. A prefs.xml that cannot be read or parsed is left out
// (the node's own entries, or that child) with one line through `log` naming the
// file and the problem. Every name is encoded as the JDK encodes it
// (formats/java_prefs_names.hpp), so no key reaches a folder outside `userRoot`.
std::optional<formats::Dictionary>
readJavaPrefsNode(const std::string &userRoot, const std::string &key,
                  const std::function<void(const std::string &)> &log);

} // namespace platform::posix
