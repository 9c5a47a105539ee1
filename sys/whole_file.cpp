#include "sys/whole_file.hpp"

#include "sys/file_descriptor.hpp"
#include "sys/retry_interrupted.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sys {

namespace {

WholeFile notRead(WholeFile::Status status, std::string reason) {
    return {status, {}, std::move(reason)};
}

WholeFile unreadable(int error) {
    return notRead(WholeFile::Status::Unreadable, std::strerror(error));
}

} // namespace

WholeFile readWholeFile(const std::string &path) {
    FileDescriptor fd(
        retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
    if (!fd.valid()) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return notRead(WholeFile::Status::Missing, std::strerror(error));
        return unreadable(error);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return unreadable(errno);
    if (S_ISDIR(info.st_mode))
        return unreadable(EISDIR);
    if (!S_ISREG(info.st_mode))
        return notRead(WholeFile::Status::Unreadable, "Not a regular file");
    WholeFile file;
    char buffer[65536];
    for (;;) {
        const ssize_t count =
            retryInterrupted([&] { return ::read(fd.get(), buffer, sizeof buffer); });
        if (count < 0)
            return unreadable(errno);
        if (count == 0)
            return file;
        file.bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace sys
