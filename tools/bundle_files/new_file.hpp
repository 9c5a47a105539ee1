// New files of a bundle being made: written or copied, each created where nothing is
// yet and closed with its errors checked. Failures throw
// std::filesystem::filesystem_error naming the path and carrying the system's own
// error (a full disk is "No space left on device").
#pragma once

#include <filesystem>
#include <string>

namespace bundle_files {

// Writes a new file with the given bytes.
void writeNewFile(const std::filesystem::path &path, const std::string &bytes);

// Copies a file to a new file with the same permission bits.
void copyFile(const std::filesystem::path &from, const std::filesystem::path &to);

// Copies a file to a new file with the given permission bits.
void copyFileWithMode(const std::filesystem::path &from, const std::filesystem::path &to,
                      std::filesystem::perms mode);

} // namespace bundle_files
