// Reading the two ends of a file that may be large (a start-up cache), to tell it by
// its size and a few of its bytes without reading all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sys {

struct FileEnds {
    std::uintmax_t size = 0;
    std::string head; // the first min(count, size) bytes
    std::string tail; // the last bytes after `head`, at most count of them
};

// The ends of the regular file at `path` (links followed); absent when there is none
// or it cannot be read. As for readWholeFile, a FIFO or device in its place is never
// read from.
std::optional<FileEnds> readFileEnds(const std::string &path, std::size_t count);

} // namespace sys
