#include "sys/file_ends.hpp"

#include "sys/file_descriptor.hpp"
#include "sys/regular_file.hpp"
#include "sys/retry_interrupted.hpp"

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace sys {

namespace {

// `length` bytes from `offset`, or absent when the file ends first or a read fails.
std::optional<std::string> readAt(int fd, std::uintmax_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        const ssize_t count = retryInterrupted([&] {
            return ::pread(fd, bytes.data() + done, length - done,
                           static_cast<off_t>(offset + done));
        });
        if (count <= 0)
            return std::nullopt;
        done += static_cast<std::size_t>(count);
    }
    return bytes;
}

} // namespace

std::optional<FileEnds> readFileEnds(const std::string &path, std::size_t count) {
    const OpenedFile opened = openRegularFile(path);
    if (opened.status != OpenedFile::Status::Opened)
        return std::nullopt;
    const FileDescriptor &fd = opened.descriptor;
    FileEnds ends;
    ends.size = opened.size;
    const std::size_t headLength =
        static_cast<std::size_t>(std::min<std::uintmax_t>(count, ends.size));
    const std::size_t tailLength =
        static_cast<std::size_t>(std::min<std::uintmax_t>(count, ends.size - headLength));
    auto head = readAt(fd.get(), 0, headLength);
    auto tail = readAt(fd.get(), ends.size - tailLength, tailLength);
    if (!head || !tail)
        return std::nullopt;
    ends.head = std::move(*head);
    ends.tail = std::move(*tail);
    return ends;
}

} // namespace sys
