#include "sys/file_copy.hpp"

#include "sys/file_descriptor.hpp"
#include "sys/regular_file.hpp"
#include "sys/retry_interrupted.hpp"
#include "sys/write_all.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

std::string quoted(const std::string &path) {
    return "\u201C" + path + "\u201D";
}

// Descriptions in the shape Foundation gives its file errors, naming the file.
std::string sourceError(const std::string &from, int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "The file " + quoted(from) +
               " couldn\u2019t be opened because there is no such file.";
    case EACCES:
    case EPERM:
        return "The file " + quoted(from) +
               " couldn\u2019t be opened because you don\u2019t have permission to view it.";
    default:
        return "The file " + quoted(from) + " couldn\u2019t be opened: " + std::strerror(error) +
               ".";
    }
}

std::string destinationError(const std::string &from, const std::string &to, int error) {
    std::string copy = quoted(from) + " couldn\u2019t be copied to " + quoted(to);
    switch (error) {
    case EEXIST:
    case ELOOP: // a symbolic link is there, and links are never followed
        return copy + " because an item with the same name already exists.";
    case EACCES:
    case EPERM:
        return copy + " because you don\u2019t have permission to write there.";
    default:
        return copy + ": " + std::strerror(error) + ".";
    }
}

} // namespace

std::optional<std::string> copyToNewFile(const std::string &from, const std::string &to) {
    // Opened without blocking, so that a FIFO in the file's place cannot stall the
    // launch in open, and copied only when what was opened is a regular file: a device
    // such as /dev/zero would never end.
    const OpenedFile opened = openRegularFile(from);
    switch (opened.status) {
    case OpenedFile::Status::Opened:
        break;
    case OpenedFile::Status::Missing:
    case OpenedFile::Status::Failed:
        return sourceError(from, opened.error);
    case OpenedFile::Status::Folder:
        return "The file " + quoted(from) + " couldn\u2019t be copied because it is a folder.";
    case OpenedFile::Status::NotRegular:
        return "The file " + quoted(from) +
               " couldn\u2019t be copied because it is not a regular file.";
    }
    const FileDescriptor &source = opened.descriptor;

    // The destination is always a new file of this user's own: nothing already at the
    // path (a file, or a link planted in a shared temporary folder) is followed or
    // overwritten.
    FileDescriptor destination(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!destination.valid())
        return destinationError(from, to, errno);

    const std::optional<CopyFailure> failure = copyAll(source.get(), destination.get());
    int error = failure ? failure->error : 0;
    // A failed close can be the first sign of a failed write (a full disk, say). An
    // interrupted close has released the descriptor all the same, so it is neither made
    // again nor taken for a failure.
    if (::close(destination.release()) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0)
        return std::nullopt;
    // A partial copy is of no use to anyone: the file made here is removed again.
    ::unlink(to.c_str());
    return destinationError(from, to, error);
}

} // namespace sys
