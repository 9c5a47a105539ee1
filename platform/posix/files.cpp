#include "platform/posix/posix_platform.hpp"
#include "platform/posix/standardize_path.hpp"
#include "sys/file_descriptor.hpp"
#include "sys/retry_interrupted.hpp"
#include "sys/write_all.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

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

std::optional<std::string> homeOfUser(const std::string &name) {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::size_t size = suggested > 0 ? static_cast<std::size_t>(suggested) : 16384;
    for (;;) {
        std::string buffer(size, '\0');
        passwd entry;
        passwd *found = nullptr;
        int error = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && size < (1u << 20)) {
            size *= 2;
            continue;
        }
        if (error != 0 || !found || !found->pw_dir)
            return std::nullopt;
        return std::string(found->pw_dir);
    }
}

} // namespace

FileKind PosixPlatform::fileKind(const std::string &path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return FileKind::Missing;
    return S_ISDIR(info.st_mode) ? FileKind::Directory : FileKind::File;
}

std::optional<std::vector<std::string>> PosixPlatform::directoryContents(const std::string &path) {
    DIR *folder = ::opendir(path.c_str());
    if (!folder)
        return std::nullopt;
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        dirent *entry = ::readdir(folder);
        if (!entry)
            break;
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    int error = errno;
    ::closedir(folder);
    if (error != 0)
        return std::nullopt;
    return names;
}

bool PosixPlatform::removeFile(const std::string &path) {
    return ::unlink(path.c_str()) == 0;
}

std::optional<std::string> PosixPlatform::copyFile(const std::string &from, const std::string &to) {
    // Opened without blocking, so that a FIFO in the file's place cannot stall the
    // launch in open, and copied only when what was opened is a regular file: a device
    // such as /dev/zero would never end.
    sys::FileDescriptor source(sys::retryInterrupted(
        [&] { return ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
    if (!source.valid())
        return sourceError(from, errno);
    struct stat info;
    if (::fstat(source.get(), &info) != 0)
        return sourceError(from, errno);
    if (S_ISDIR(info.st_mode))
        return "The file " + quoted(from) + " couldn\u2019t be copied because it is a folder.";
    if (!S_ISREG(info.st_mode))
        return "The file " + quoted(from) +
               " couldn\u2019t be copied because it is not a regular file.";

    // The destination is always a new file of this user's own: nothing already at the
    // path (a file, or a link planted in a shared temporary folder) is followed or
    // overwritten.
    sys::FileDescriptor destination(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!destination.valid())
        return destinationError(from, to, errno);

    const std::optional<sys::CopyFailure> failure = sys::copyAll(source.get(), destination.get());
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

std::optional<std::string> PosixPlatform::createUniqueFile(const std::string &pathTemplate,
                                                           int suffixLength) {
    if (suffixLength < 0 || pathTemplate.size() < static_cast<std::size_t>(suffixLength) + 6)
        return std::nullopt;
    std::string buffer = pathTemplate;
    int fd = ::mkostemps(buffer.data(), suffixLength, O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return buffer;
}

std::string PosixPlatform::temporaryDirectory() {
    const char *folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

std::string PosixPlatform::homeDirectory() {
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    // A user without either (a service account, a container's unnamed user id) has no
    // home folder: the empty text, which answers no folder under it.
    return userDatabaseHome().value_or("");
}

std::string PosixPlatform::standardizePath(const std::string &path) {
    return platform::posix::standardizePath(path, [this](std::string_view user) {
        if (!user.empty())
            return homeOfUser(std::string(user));
        // Without a home folder the tilde stays as it is; the path is only shown.
        std::string home = homeDirectory();
        return home.empty() ? std::optional<std::string>() : std::optional<std::string>(home);
    });
}

} // namespace platform::posix
