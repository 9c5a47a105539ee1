#include "platform/platform.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {

std::optional<std::string> Platform::fileContents(const std::string &path) {
    // Only a regular file is opened: a FIFO in its place would block the read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace platform
