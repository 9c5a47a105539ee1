// The list of what a start-up cache was made from, Contents/Resources/Java.aot.inputs
// (or Java.jsa.inputs): one line per file the cache depends on,
// "<fingerprint> <size> <path in the bundle>". bundle-make writes it after the
// training run; bundle-inspect reads it back to tell which of those files changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

struct CacheInput {
    std::string fingerprint; // of the file's bytes: one word, no blanks
    std::uintmax_t size = 0; // in bytes
    std::string path;        // relative to the bundle: "Contents/Java/app.jar"
    bool operator==(const CacheInput &) const = default;
};

// The entries of the list, in the order of its lines. A line is read as a stream
// reads it: the fingerprint is the first word, the size the unsigned number read
// after it, and the path everything from the next non-blank to the end of the line.
// A line without all three (an empty path, a size that is no number or too large) is
// left out, so that a damaged line only makes its file count as added.
std::vector<CacheInput> parseCacheInputsList(std::string_view text);

// The list's text: one line per entry, each ended by a line feed. Each fingerprint is
// one word and each path starts with no blank and holds no line feed, so that the
// text reads back as the same entries.
std::string writeCacheInputsList(const std::vector<CacheInput> &inputs);

} // namespace formats
