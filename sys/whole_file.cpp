#include "sys/whole_file.hpp"

#include "sys/file_descriptor.hpp"
#include "sys/regular_file.hpp"
#include "sys/retry_interrupted.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace sys {

namespace {

WholeFile notRead(WholeFile::Status status, std::string reason) {
    return {status, {}, std::move(reason), false};
}

WholeFile unreadable(int error) {
    return notRead(WholeFile::Status::Unreadable, std::strerror(error));
}

WholeFile tooLarge(std::size_t limit) {
    return notRead(WholeFile::Status::Unreadable,
                   "File too large (over the limit of " + sizeLimitText(limit) + ")");
}

// Reads the regular file at `path`: no more than `length` bytes when `wholeOnly` is
// false, and when it is true the whole file or, past `length` bytes, a refusal.
WholeFile readRegularFile(const std::string &path, std::size_t length, bool wholeOnly) {
    OpenedFile opened = openRegularFile(path);
    switch (opened.status) {
    case OpenedFile::Status::Opened:
        break;
    case OpenedFile::Status::Missing:
        return notRead(WholeFile::Status::Missing, std::strerror(opened.error));
    case OpenedFile::Status::Folder:
        return unreadable(EISDIR);
    case OpenedFile::Status::NotRegular:
        return notRead(WholeFile::Status::Unreadable, "Not a regular file");
    case OpenedFile::Status::Failed:
        return unreadable(opened.error);
    }
    const FileDescriptor fd = std::move(opened.descriptor);
    const std::uint64_t size = opened.size;
    if (wholeOnly && size > length)
        return tooLarge(length);
    WholeFile file;
    // The size is only a hint (a file under /proc says 0, and a file can grow), so the
    // loop reads until the end or one byte past what it may keep.
    file.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, length)));
    char buffer[65536];
    for (;;) {
        const std::size_t room = length - std::min(length, file.bytes.size());
        const ssize_t count = retryInterrupted(
            [&] { return ::read(fd.get(), buffer, std::min(sizeof buffer, room + 1)); });
        if (count < 0)
            return unreadable(errno);
        if (count == 0)
            return file;
        const auto got = static_cast<std::size_t>(count);
        if (got > room) {
            if (wholeOnly)
                return tooLarge(length);
            file.bytes.append(buffer, room);
            file.cutShort = true;
            return file;
        }
        file.bytes.append(buffer, got);
    }
}

} // namespace

WholeFile readWholeFile(const std::string &path, std::size_t limit) {
    return readRegularFile(path, limit, true);
}

WholeFile readFileStart(const std::string &path, std::size_t length) {
    return readRegularFile(path, length, false);
}

std::string sizeLimitText(std::size_t limit) {
    constexpr std::size_t kKiB = 1024;
    constexpr std::size_t kMiB = kKiB * 1024;
    if (limit >= kMiB && limit % kMiB == 0)
        return std::to_string(limit / kMiB) + " MiB";
    if (limit >= kKiB && limit % kKiB == 0)
        return std::to_string(limit / kKiB) + " KiB";
    return std::to_string(limit) + (limit == 1 ? " byte" : " bytes");
}

} // namespace sys
