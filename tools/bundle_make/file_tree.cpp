#include "tools/bundle_make/file_tree.hpp"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

bool isWithin(const fs::path &path, const fs::path &root) {
    auto rootEnd = root.end();
    auto it = path.begin();
    for (auto r = root.begin(); r != rootEnd; ++r, ++it)
        if (it == path.end() || *it != *r)
            return false;
    return true;
}

void copyLink(const fs::path &link, const fs::path &to, const fs::path &sourceRoot) {
    fs::path target = fs::read_symlink(link);
    if (target.is_relative()) {
        fs::path reached = (link.parent_path() / target).lexically_normal();
        if (!isWithin(reached, sourceRoot))
            target = reached;
    }
    fs::create_symlink(target, to);
}

void copyEntries(const fs::path &from, const fs::path &to, const fs::path &sourceRoot) {
    fs::create_directory(to, from);
    for (const fs::directory_entry &entry : fs::directory_iterator(from)) {
        const fs::path destination = to / entry.path().filename();
        fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            copyLink(entry.path(), destination, sourceRoot);
        else if (fs::is_directory(status))
            copyEntries(entry.path(), destination, sourceRoot);
        else if (fs::is_regular_file(status))
            fs::copy_file(entry.path(), destination);
        // Sockets, pipes and devices have no place in a runtime: they are left out.
    }
}

} // namespace

void copyTree(const fs::path &from, const fs::path &to) {
    // The real path, so that ".." in a relative link is taken as the system takes it.
    const fs::path root = fs::canonical(from);
    copyEntries(root, to, root);
}

void mirrorFolder(const fs::path &target, const fs::path &path) {
    const fs::path absoluteTarget = fs::absolute(target).lexically_normal();
    fs::create_directory(path);
    for (const fs::directory_entry &entry : fs::directory_iterator(absoluteTarget))
        fs::create_symlink(entry.path(), path / entry.path().filename());
}

void makeRealFolder(const fs::path &path) {
    if (!fs::is_symlink(fs::symlink_status(path)))
        return;
    fs::path target = fs::read_symlink(path);
    if (target.is_relative())
        target = path.parent_path() / target;
    target = fs::canonical(target);
    fs::remove(path);
    mirrorFolder(target, path);
}

void copyFileWithMode(const fs::path &from, const fs::path &to, fs::perms mode) {
    fs::copy_file(from, to);
    fs::permissions(to, mode, fs::perm_options::replace);
}

void writeNewFile(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw fs::filesystem_error("cannot write the file", path,
                                   std::make_error_code(std::errc::io_error));
}

} // namespace bundle_make
