#include "sys/file_stamp.hpp"

#include <sys/stat.h>

namespace sys {

std::optional<FileStamp> readFileStamp(const std::string &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(status.st_mtime),
                     static_cast<std::uintmax_t>(status.st_size)};
}

} // namespace sys
