// The list of a start-up cache's inputs: any bytes as a Java.aot.inputs are read
// without a crash, into entries whose fingerprint is one word and whose path is one
// line; what was read, written back, reads the same; a time line's seconds read back as
// written; and an entry for any path that is one line reads back exactly.
#include "formats/cache_inputs_list.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The blanks a stream skips between fields.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isOneWord(const std::string &text) {
    for (char c : text)
        if (isBlank(c))
            return false;
    return !text.empty();
}

// What a path must be to be written as a line that reads back.
bool isOneLine(const std::string &text) {
    return !text.empty() && !isBlank(text.front()) && text.find('\n') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);

    const std::vector<formats::CacheInput> read = formats::parseCacheInputsList(input);
    // At most one entry a line; the last line needs no line feed.
    const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) +
                       (!input.empty() && input.back() != '\n' ? 1 : 0);
    check(read.size() <= lines);
    for (const formats::CacheInput &entry : read)
        check(isOneWord(entry.fingerprint) && isOneLine(entry.path));
    check(formats::parseCacheInputsList(formats::writeCacheInputsList(read)) == read);
    for (const formats::CacheInput &entry : read)
        if (const std::optional<std::int64_t> seconds = formats::modificationTimeOf(entry)) {
            check(formats::isModificationTimeEntry(entry));
            const std::vector<formats::CacheInput> again =
                formats::parseCacheInputsList(formats::writeCacheInputsList(
                    {formats::modificationTimeEntry(*seconds, entry.size, entry.path)}));
            check(again.size() == 1 && formats::modificationTimeOf(again[0]) == seconds &&
                  again[0].path == entry.path && again[0].size == entry.size);
        }

    // Any 64-bit time, the input's first bytes.
    if (size >= sizeof(std::int64_t)) {
        std::int64_t seconds = 0;
        std::memcpy(&seconds, data, sizeof seconds);
        const std::vector<formats::CacheInput> timed = {
            formats::modificationTimeEntry(seconds, size, "Contents/Java/app.jar")};
        const std::vector<formats::CacheInput> again =
            formats::parseCacheInputsList(formats::writeCacheInputsList(timed));
        check(again == timed && formats::modificationTimeOf(again[0]) == seconds);
    }

    if (isOneLine(input)) {
        const std::vector<formats::CacheInput> one = {
            {"cbf29ce484222325", static_cast<std::uintmax_t>(size), input}};
        check(formats::parseCacheInputsList(formats::writeCacheInputsList(one)) == one);
    }
    return 0;
}
