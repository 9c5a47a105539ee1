#include "platform/platform.hpp"

#include "sys/whole_file.hpp"

#include <utility>

namespace platform {

std::optional<std::string> Platform::fileStart(const std::string &path, std::size_t length) {
    // Only a regular file is read: a FIFO in its place would block the read.
    sys::WholeFile file = sys::readFileStart(path, length);
    if (!file.read())
        return std::nullopt;
    return std::move(file.bytes);
}

std::optional<sys::FileEnds> Platform::fileEnds(const std::string &path, std::size_t count) {
    return sys::readFileEnds(path, count);
}

std::optional<sys::FileStamp> Platform::fileStamp(const std::string &path) {
    return sys::readFileStamp(path);
}

} // namespace platform
