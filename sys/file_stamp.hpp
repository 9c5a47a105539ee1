// What a JVM compares of a jar to tell whether it is the one a static class-data
// archive was dumped with: its modification time in whole seconds and its size. A copy
// that does not keep file times changes the first and nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sys {

struct FileStamp {
    std::int64_t modifiedSeconds = 0; // st_mtime: seconds since 1970, before it negative
    std::uintmax_t size = 0;
    bool operator==(const FileStamp &) const = default;
};

// The stamp of the regular file at `path` (links followed), from one stat and no read;
// absent when there is none there or it is a folder, a FIFO or a device.
std::optional<FileStamp> readFileStamp(const std::string &path);

} // namespace sys
