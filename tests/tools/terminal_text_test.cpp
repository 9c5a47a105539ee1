// How the text report shows a value: control characters and bytes that are not UTF-8
// escaped, every other character (backslashes and non-ASCII letters included) as it is.
#include "tools/bundle_inspect/terminal_text.hpp"

#include <gtest/gtest.h>

namespace tools_test {
namespace {

TEST(TerminalText, EscapesControlsAndBrokenBytesOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain -Dx=a\\\\b 'q'", "plain -Dx=a\\\\b 'q'"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
        {"\x1b[2Kdel\x7f", "\\x1b[2Kdel\\x7f"},
        {"csi\xc2\x9b"
         "31m next\xc2\x85",
         "csi\\u009b31m next\\u0085"},
        {"\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"lone \x80 over \xc0\xaf surrogate \xed\xa0\x80",
         "lone \\x80 over \\xc0\\xaf surrogate \\xed\\xa0\\x80"},
        {"big \xf4\x90\x80\x80", "big \\xf4\\x90\\x80\\x80"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(inspect::shown(text), expected) << expected;
    EXPECT_EQ(inspect::shown("one\ntwo\x1b", inspect::LineFeeds::Kept), "one\ntwo\\x1b");
}

} // namespace
} // namespace tools_test
