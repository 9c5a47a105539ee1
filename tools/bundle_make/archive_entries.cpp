#include "tools/bundle_make/archive_entries.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

struct stat statOf(const fs::path &path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot look at " + path.string());
    return status;
}

void collect(const fs::path &path, const std::string &name, std::vector<ArchiveEntry> &entries) {
    const struct stat status = statOf(path);
    ArchiveEntry entry;
    entry.source = path;
    entry.mode = static_cast<unsigned>(status.st_mode) & 07777U;
    entry.modified = status.st_mtime;
    if (S_ISLNK(status.st_mode)) {
        entry.kind = ArchiveEntry::Kind::Link;
        entry.name = name;
        entry.target = fs::read_symlink(path).string();
        entries.push_back(std::move(entry));
        return;
    }
    if (S_ISREG(status.st_mode)) {
        entry.kind = ArchiveEntry::Kind::File;
        entry.name = name;
        entry.size = static_cast<std::uintmax_t>(status.st_size);
        entries.push_back(std::move(entry));
        return;
    }
    if (!S_ISDIR(status.st_mode))
        throw std::runtime_error(path.string() +
                                 " is neither a folder, a file nor a link, and no archive of a "
                                 "bundle holds one.");
    entry.kind = ArchiveEntry::Kind::Folder;
    entry.name = name + "/";
    entries.push_back(std::move(entry));
    std::vector<std::string> names;
    for (const fs::directory_entry &child : fs::directory_iterator(path))
        names.push_back(child.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string &child : names)
        collect(path / child, name + "/" + child, entries);
}

} // namespace

std::vector<ArchiveEntry> archiveEntries(const fs::path &folder, const std::string &topName) {
    std::vector<ArchiveEntry> entries;
    collect(folder, topName, entries);
    return entries;
}

} // namespace bundle_make
