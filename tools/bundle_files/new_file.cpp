#include "tools/bundle_files/new_file.hpp"

#include "sys/file_descriptor.hpp"
#include "sys/write_all.hpp"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bundle_files {

namespace {

[[noreturn]] void fail(const char *what, const fs::path &path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

void writeAll(int fd, const std::string &bytes, const fs::path &path) {
    if (!sys::writeAll(fd, bytes))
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
// given. Opened without blocking and refused unless it is a regular file, so that a
// FIFO or device put in a file's place can neither stall the copy nor fill the disk.
void copyRegularFile(const fs::path &from, const fs::path &to, std::optional<mode_t> mode) {
    sys::FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // A file another process holds a lease on refuses a non-blocking open; its holder
    // is told and lets go, and that is worth waiting for.
    if (!in.valid() && errno == EWOULDBLOCK)
        in = sys::FileDescriptor(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!in.valid() || ::fstat(in.get(), &info) != 0)
        fail("cannot read the file", from, errno);
    if (!S_ISREG(info.st_mode))
        fail("cannot copy what is not a regular file", from, EINVAL);
    writeFile(to, mode.value_or(info.st_mode & 07777), [&](int fd) {
        if (const std::optional<sys::CopyFailure> failure = sys::copyAll(in.get(), fd))
            fail(failure->reading ? "cannot read the file" : "cannot write the file",
                 failure->reading ? from : to, failure->error);
    });
}

} // namespace

void writeNewFile(const fs::path &path, const std::string &bytes) {
    writeFile(path, std::nullopt, [&](int fd) { writeAll(fd, bytes, path); });
}

void copyFile(const fs::path &from, const fs::path &to) {
    copyRegularFile(from, to, std::nullopt);
}

void copyFileWithMode(const fs::path &from, const fs::path &to, fs::perms mode) {
    copyRegularFile(from, to, static_cast<mode_t>(mode));
}

} // namespace bundle_files
