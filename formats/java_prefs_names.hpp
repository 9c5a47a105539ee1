// The names of the JDK's file-system preferences store: a node's folder is named after
// the node, encoded so that any Java string makes one safe folder name on any file
// system. The Linux provider reads the store with these names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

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

} // namespace formats
