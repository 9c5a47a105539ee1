#include "tools/bundle_inspect/links_leaving.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace inspect {

namespace {

enum class EntryKind { Folder, Link, Other };

struct Entry {
    std::string name;
    EntryKind kind;
};

EntryKind kindOf(const std::string &path, unsigned char type) {
    if (type == DT_DIR)
        return EntryKind::Folder;
    if (type == DT_LNK)
        return EntryKind::Link;
    if (type != DT_UNKNOWN)
        return EntryKind::Other;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return EntryKind::Other;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    return S_ISLNK(info.st_mode) ? EntryKind::Link : EntryKind::Other;
}

// The entries of a folder, read whole and the folder closed again; absent, with the
// reason, when it cannot be listed.
std::optional<std::vector<Entry>> listFolder(const std::string &folder, std::string &why) {
    DIR *stream = ::opendir(folder.c_str());
    if (!stream) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<Entry> entries;
    errno = 0;
    while (const dirent *entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back({name, kindOf(folder + "/" + name, entry->d_type)});
        errno = 0;
    }
    const int error = errno;
    ::closedir(stream);
    if (error != 0) {
        why = std::strerror(error);
        return std::nullopt;
    }
    return entries;
}

} // namespace

bool isInsideFolder(const fs::path &root, const fs::path &path) {
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

LinksLeaving findLinksLeaving(const std::string &root, std::size_t shown) {
    LinksLeaving found;
    const fs::path bundleRoot(root);
    std::vector<std::string> folders{root};
    while (!folders.empty()) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        std::string why;
        std::optional<std::vector<Entry>> entries = listFolder(folder, why);
        if (!entries) {
            if (++found.unlistedCount <= shown)
                found.unlisted.emplace_back(folder, why);
            continue;
        }
        // In the order of the names, the first folder walked first: the report comes out
        // the same on every file system.
        std::sort(entries->begin(), entries->end(),
                  [](const Entry &a, const Entry &b) { return a.name < b.name; });
        for (auto entry = entries->rbegin(); entry != entries->rend(); ++entry)
            if (entry->kind == EntryKind::Folder)
                folders.push_back(folder + "/" + entry->name);
        for (const Entry &entry : *entries) {
            const std::string path = folder + "/" + entry.name;
            if (entry.kind != EntryKind::Link)
                continue;
            std::error_code error;
            fs::path reached = fs::canonical(path, error);
            if (error) {
                const fs::path target = fs::read_symlink(path, error);
                reached = (fs::path(folder) / target).lexically_normal();
            }
            if (isInsideFolder(bundleRoot, reached))
                continue;
            if (++found.count <= shown)
                found.links.emplace_back(path, reached.string());
        }
    }
    return found;
}

} // namespace inspect
