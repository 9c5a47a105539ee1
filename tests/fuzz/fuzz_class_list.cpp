// Class lists: any bytes, cut into lists at each NUL, merge without a crash into at
// most as many lines as they hold, each ended by a line feed; the merged list reads
// back as itself, and merging it with itself adds nothing.
#include "formats/class_list.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::size_t lineCount(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
           (!text.empty() && text.back() != '\n' ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    std::vector<std::string_view> lists;
    std::size_t lines = 0;
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos)
            end = input.size();
        lists.push_back(input.substr(start, end - start));
        lines += lineCount(lists.back());
        start = end + 1;
    }

    const std::string merged = formats::mergeClassLists(lists);
    check(lineCount(merged) <= lines);
    check(merged.empty() || merged.back() == '\n');
    check(formats::mergeClassLists({merged}) == merged);
    check(formats::mergeClassLists({merged, merged}) == merged);
    return 0;
}
