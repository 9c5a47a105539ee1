// What an archive of a folder holds, in the order it holds it: each folder before what
// is in it, names in byte order, so that the same bundle always gives the same list.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace bundle_make {

struct ArchiveEntry {
    enum class Kind { Folder, File, Link };
    Kind kind = Kind::File;
    std::string name;             // in the archive: "App.app/Contents/", a folder's ends in /
    std::filesystem::path source; // on disk
    unsigned mode = 0;            // permission bits (and set-id and sticky bits)
    std::time_t modified = 0;
    std::uintmax_t size = 0; // a file's
    std::string target;      // a link's, as written in the link
};

// `folder` and everything under it, named from `topName`. Throws std::runtime_error
// for an entry that is neither a folder, a file nor a link.
std::vector<ArchiveEntry> archiveEntries(const std::filesystem::path &folder,
                                         const std::string &topName);

} // namespace bundle_make
