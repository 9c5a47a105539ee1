#include "platform/platform.hpp"

#include "sys/whole_file.hpp"

#include <utility>

namespace platform {

std::optional<std::string> Platform::fileContents(const std::string &path) {
    // Only a regular file is read: a FIFO in its place would block the read.
    sys::WholeFile file = sys::readWholeFile(path);
    if (!file.read())
        return std::nullopt;
    return std::move(file.bytes);
}

} // namespace platform
