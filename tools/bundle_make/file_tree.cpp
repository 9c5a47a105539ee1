#include "tools/bundle_make/file_tree.hpp"

#include "sys/file_descriptor.hpp"
#include "sys/retry_interrupted.hpp"
#include "sys/write_all.hpp"

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

[[noreturn]] void fail(const char *what, const fs::path &path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

void writeAll(int fd, const char *data, std::size_t count, const fs::path &path) {
    if (!sys::writeAll(fd, std::string_view(data, count)))
        fail("cannot write the file", path, errno);
}

// A new file at `path` filled by `fill`, with the permission bits `mode` exactly when
// given (else as the creation mask leaves them); closed and checked, so that a full
// disk is reported with what the system said and the file it was writing.
template <typename Fill>
void writeFile(const fs::path &path, std::optional<mode_t> mode, Fill fill) {
    sys::FileDescriptor out(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0666));
    if (!out.valid())
        fail("cannot create the file", path, errno);
    fill(out.get());
    if (mode && ::fchmod(out.get(), *mode) != 0)
        fail("cannot set the permissions of the file", path, errno);
    if (::close(out.release()) != 0 && errno != EINTR)
        fail("cannot write the file", path, errno);
}

// Copies a regular file to a new file; the permission bits are the source's unless
// given.
void copyRegularFile(const fs::path &from, const fs::path &to, std::optional<mode_t> mode) {
    sys::FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!in.valid() || ::fstat(in.get(), &info) != 0)
        fail("cannot read the file", from, errno);
    writeFile(to, mode.value_or(info.st_mode & 07777), [&](int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t count =
                sys::retryInterrupted([&] { return ::read(in.get(), buffer, sizeof buffer); });
            if (count < 0)
                fail("cannot read the file", from, errno);
            if (count == 0)
                return;
            writeAll(fd, buffer, static_cast<std::size_t>(count), to);
        }
    });
}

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
        std::cerr << "bundle-make: left out " << link.string() << ": it is a link to "
                  << target.string() << ", which does not exist.\n";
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

void copyFile(const fs::path &from, const fs::path &to) {
    copyRegularFile(from, to, std::nullopt);
}

void copyFileWithMode(const fs::path &from, const fs::path &to, fs::perms mode) {
    copyRegularFile(from, to, static_cast<mode_t>(mode));
}

void writeNewFile(const fs::path &path, const std::string &bytes) {
    writeFile(path, std::nullopt, [&](int fd) { writeAll(fd, bytes.data(), bytes.size(), path); });
}

} // namespace bundle_make
