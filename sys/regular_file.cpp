#include "sys/regular_file.hpp"

#include "sys/retry_interrupted.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace sys {

OpenedFile openRegularFile(const std::string &path) {
    OpenedFile opened;
    FileDescriptor descriptor(retryInterrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); }));
    if (!descriptor.valid()) {
        opened.error = errno;
        if (opened.error == ENOENT || opened.error == ENOTDIR)
            opened.status = OpenedFile::Status::Missing;
        return opened;
    }
    struct stat info {};
    if (::fstat(descriptor.get(), &info) != 0) {
        opened.error = errno;
        return opened;
    }
    if (S_ISDIR(info.st_mode)) {
        opened.status = OpenedFile::Status::Folder;
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        opened.status = OpenedFile::Status::NotRegular;
        return opened;
    }
    opened.status = OpenedFile::Status::Opened;
    opened.descriptor = std::move(descriptor);
    opened.size = info.st_size > 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
    return opened;
}

} // namespace sys
