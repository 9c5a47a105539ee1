// The user's Java preferences store as the JDK's FileSystemPreferences keeps it on
// Linux, read without a JVM: the node /com/example/viewer is the folder
// <userRoot>/com/example/viewer, its entries are in prefs.xml there, and each child
// node is a subfolder. An application stores its users' settings there with
// java.util.prefs, and the launcher reads them back as user defaults.
#pragma once

#include "formats/value.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// The user root under a home folder: <home>/.java/.userPrefs
std::string javaPrefsUserRoot(const std::string &home);

// The system properties ("-Dname=value") a list of JVM options sets, "$APP_ROOT"
// replaced by the bundle path as the launcher replaces it in options; the last
// setting of a name wins, as in the JVM, and "-Dname" alone sets the empty text.
std::map<std::string, std::string> jvmSystemProperties(const std::vector<std::string> &options,
                                                       const std::string &bundlePath);

// The user root of a JVM given these system properties (name to value): under the
// folder java.util.prefs.userRoot names, else under user.home, which the JVM takes from
// the user database (`databaseHome`), and, where that has no entry, from HOME
// (`homeVariable`) as current JDKs do. A relative property is taken from the current
// folder, as the JVM does. Absent when there is no folder at all.
std::optional<std::string>
javaPrefsUserRootFor(const std::map<std::string, std::string> &jvmProperties,
                     const std::optional<std::string> &databaseHome,
                     const std::optional<std::string> &homeVariable);

// The JDK's alternative Base64 (an alphabet without "/" and without letters of both
// cases, so that names survive case-insensitive file systems), "=" padded.
std::string altBase64Encode(const std::vector<std::uint8_t> &bytes);
// Absent when the text is not a well-formed alternative Base64 text.
std::optional<std::vector<std::uint8_t>> altBase64Decode(std::string_view text);

// The folder name of a node name: the name itself when every character is in
// 0x20-0x7E and none is "/", "." or "_"; otherwise "_" followed by the alternative
// Base64 of the name's UTF-16BE bytes. Absent when the name is not UTF-8.
std::optional<std::string> javaPrefsFolderName(std::string_view nodeName);

// The node name a folder stands for (the reverse of javaPrefsFolderName; a folder
// name not starting with "_" is the node name itself). Absent when an encoded name
// does not decode to a Java string that UTF-8 can hold.
std::optional<std::string> javaPrefsNodeName(std::string_view folderName);

// The node a user-defaults key names: "/com/example/viewer/" is the node
// /com/example/viewer. The answer holds the node's own entries as texts and, for each
// child node with a prefs.xml, "<child name>/" with a dictionary of the child's
// entries. Absent when the key is not of the form "/name/.../" with no empty name, or
// when the node does not exist. A prefs.xml that cannot be read or parsed is left out
// (the node's own entries, or that child) with one line through `log` naming the
// file and the problem. Every name is encoded as above, so no key reaches a folder
// outside `userRoot`.
std::optional<formats::Dictionary>
readJavaPrefsNode(const std::string &userRoot, const std::string &key,
                  const std::function<void(const std::string &)> &log);

} // namespace platform::posix
