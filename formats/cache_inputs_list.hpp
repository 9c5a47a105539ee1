// The list of what a start-up cache was made from, Contents/Resources/Java.aot.inputs
// (or Java.jsa.inputs): one line per file the cache depends on,
// "<fingerprint> <size> <path in the bundle>", and one line for the cache itself.
// bundle-make writes it after the training run; bundle-inspect reads it back to tell
// which of those files changed, and the launch to tell whether the cache is the file
// bundle-make made.
//
// Each jar also has a line "time:<seconds> <size> <path>" just before its fingerprint
// line: its modification time in whole seconds since 1970 (st_mtime) and its size, what
// a JVM compares to tell whether a static class-data archive can be used with the jar.
// Such a line is no fingerprint of the content; a reader that takes a file's last line
// (and knows nothing of times, as an older one) still sees its fingerprint, and a list
// without time lines reads as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The entries of the list, in the order of its lines. Fields are parted by blanks as
// a stream parts them: the fingerprint is the first word, the size the decimal
// digits after it, and the path everything from the next non-blank to the end of
// the line.
// A line without all three (an empty path, a size that is no number or too large) is
// left out, so that a damaged line only makes its file count as added.
std::vector<CacheInput> parseCacheInputsList(std::string_view text);

// The list's text: one line per entry, each ended by a line feed. Each fingerprint is
// one word and each path starts with no blank and holds no line feed, so that the
// text reads back as the same entries.
std::string writeCacheInputsList(const std::vector<CacheInput> &inputs);

// The time line of a file modified at `seconds` (st_mtime) of `size` bytes.
CacheInput modificationTimeEntry(std::int64_t seconds, std::uintmax_t size, std::string path);

// Whether the entry is a time line, whatever follows "time:".
bool isModificationTimeEntry(const CacheInput &input);

// The seconds of a time line ("time:" and a decimal number, a minus sign before it for a
// time before 1970, that fits 64 bits); absent for any other entry.
std::optional<std::int64_t> modificationTimeOf(const CacheInput &input);

// 64-bit FNV-1a over bytes given in pieces; its text is 16 lower-case hex digits.
class Fnv1a {
  public:
    void add(std::string_view bytes);
    std::string text() const;

  private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// How many bytes at each end of a start-up cache the cache's own fingerprint covers.
inline constexpr std::size_t kCacheSampleBytes = std::size_t{64} << 10;

// The fingerprint of a start-up cache itself: "ends:" and the FNV-1a of its first
// kCacheSampleBytes followed by its last kCacheSampleBytes (the bytes after the first
// part only, so a small file counts once). With the size beside it in the list this
// tells a truncated, overwritten or replaced cache at the cost of two small reads, so
// the launch can check it every time; the jars' fingerprints cover their whole bytes.
std::string sampledFingerprint(std::string_view head, std::string_view tail);

} // namespace formats
