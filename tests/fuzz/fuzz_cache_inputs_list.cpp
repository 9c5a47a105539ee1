// The list of a start-up cache's inputs: any bytes as a Java.aot.inputs are read
// without a crash, into entries whose fingerprint is one word and whose path is one
// line; what was read, written back, reads the same; and an entry for any path that
// is one line reads back exactly.
#include "formats/cache_inputs_list.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

    if (isOneLine(input)) {
        const std::vector<formats::CacheInput> one = {
            {"cbf29ce484222325", static_cast<std::uintmax_t>(size), input}};
        check(formats::parseCacheInputsList(formats::writeCacheInputsList(one)) == one);
    }
    return 0;
}
