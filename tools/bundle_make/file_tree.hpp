// Copying and mirroring folder trees for the bundle: jars, the launcher, runtimes and
// resources. Failures throw std::filesystem::filesystem_error naming the path and
// carrying the system's own error (a full disk is "No space left on device").
#pragma once

#include "tools/bundle_files/new_file.hpp"

#include <filesystem>
#include <vector>

namespace bundle_make {

// Copies a folder tree to a new folder `to`, so that the copy depends on nothing
// outside itself. A symbolic link that stays inside the tree is copied as a link
// (relative, so that it still leads there from the copy); one that leads out of the
// tree is replaced by a copy of what it leads to, a file or a whole folder. A link
// that leads out to nothing is left out with a warning on standard error. `leaveOut`
// names entries, relative to `from`, that are not copied. Files keep their
// permissions.
void copyTree(const std::filesystem::path &from, const std::filesystem::path &to,
              const std::vector<std::filesystem::path> &leaveOut = {});

// Whether `path` is `root` or lies inside it, both taken as they are written.
bool isWithin(const std::filesystem::path &path, const std::filesystem::path &root);

// Makes `path` a real folder holding, for each entry of the folder `target`, a link
// of the same name to that entry.
void mirrorFolder(const std::filesystem::path &target, const std::filesystem::path &path);

// When `path` is a symbolic link to a folder, replaces it with a mirror of that folder,
// so that entries can be added inside without writing into the folder it leads to.
void makeRealFolder(const std::filesystem::path &path);

// A tree's single files are copied, and the bundle's own files written, by the
// new-file writers both tools share; named here for bundle-make's callers.
using bundle_files::copyFile;
using bundle_files::copyFileWithMode;
using bundle_files::writeNewFile;

} // namespace bundle_make
