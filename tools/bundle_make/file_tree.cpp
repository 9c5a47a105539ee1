#include "tools/bundle_make/file_tree.hpp"

#include "tools/bundle_make/messages.hpp"
#include "tools/bundle_make/stop_request.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

// One copy: the tree it copies and the folders being copied at the moment, so that a
// link leading back into one of them is refused instead of copied without end.
struct TreeCopy {
    fs::path root; // the real path of the tree
    std::vector<fs::path> leaveOut;
    std::vector<fs::path> active;
};

void copyEntries(const fs::path &from, const fs::path &to, TreeCopy &copy);

void copyFolder(const fs::path &from, const fs::path &to, TreeCopy &copy) {
    for (const fs::path &folder : copy.active)
        if (isWithin(folder, from))
            throw fs::filesystem_error(
                "cannot copy a link that leads into a folder it lies in", from,
                std::make_error_code(std::errc::too_many_symbolic_link_levels));
    copy.active.push_back(from);
    copyEntries(from, to, copy);
    copy.active.pop_back();
}

// A folder reached through a link out of the tree is a tree of its own: its links are
// judged against it.
void copyLinkedFolder(const fs::path &from, const fs::path &to, TreeCopy &outer) {
    TreeCopy inner{from, {}, outer.active};
    copyFolder(from, to, inner);
}

void copyLink(const fs::path &link, const fs::path &to, TreeCopy &copy) {
    const fs::path target = fs::read_symlink(link);
    // The link's folder is a real path, so a relative target is taken as the system
    // takes it.
    if (target.is_relative() &&
        isWithin((link.parent_path() / target).lexically_normal(), copy.root)) {
        fs::create_symlink(target, to);
        return;
    }
    std::error_code error;
    const fs::path reached = fs::canonical(link, error);
    if (error) {
        warn("left out " + link.string() + ": it is a link to " + target.string() +
             ", which does not exist.");
        return;
    }
    if (isWithin(reached, copy.root)) {
        fs::create_symlink(reached.lexically_relative(link.parent_path()), to);
        return;
    }
    const fs::file_status status = fs::status(reached);
    if (fs::is_directory(status))
        copyLinkedFolder(reached, to, copy);
    else if (fs::is_regular_file(status))
        copyFile(reached, to);
}

bool leftOut(const fs::path &path, const TreeCopy &copy) {
    for (const fs::path &entry : copy.leaveOut)
        if (path == entry)
            return true;
    return false;
}

void copyEntries(const fs::path &from, const fs::path &to, TreeCopy &copy) {
    fs::create_directory(to, from);
    for (const fs::directory_entry &entry : fs::directory_iterator(from)) {
        // A runtime is thousands of files: a stop asked for is seen between any two.
        stopIfAsked("copying " + entry.path().string());
        if (leftOut(entry.path(), copy))
            continue;
        const fs::path destination = to / entry.path().filename();
        fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            copyLink(entry.path(), destination, copy);
        else if (fs::is_directory(status))
            copyFolder(entry.path(), destination, copy);
        else if (fs::is_regular_file(status))
            copyFile(entry.path(), destination);
        // Sockets, pipes and devices have no place in a bundle: they are left out.
    }
}

} // namespace

bool isWithin(const fs::path &path, const fs::path &root) {
    auto it = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++it) {
        if (r->empty()) // the empty last element of a root written with a trailing "/"
            break;
        if (it == path.end() || *it != *r)
            return false;
    }
    return true;
}

void copyTree(const fs::path &from, const fs::path &to, const std::vector<fs::path> &leaveOut) {
    // The real path, so that ".." in a relative link is taken as the system takes it.
    TreeCopy copy{fs::canonical(from), {}, {}};
    for (const fs::path &entry : leaveOut)
        copy.leaveOut.push_back(copy.root / entry);
    copyFolder(copy.root, to, copy);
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

} // namespace bundle_make
