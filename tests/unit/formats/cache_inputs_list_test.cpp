// The list of a start-up cache's inputs: which lines read as entries and which are
// left out, and that what is written reads back as the same entries.
#include "formats/cache_inputs_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using formats::CacheInput;
using formats::parseCacheInputsList;
using formats::writeCacheInputsList;

namespace {

TEST(CacheInputsList, ReadsTheThreeFieldsOfALine) {
    struct Case {
        const char *line;
        CacheInput expected;
    };
    const Case cases[] = {
        {"cbf29ce484222325 1024 Contents/Java/app.jar",
         {"cbf29ce484222325", 1024, "Contents/Java/app.jar"}},
        // The path runs to the end of the line, blanks and all.
        {"ab 7 Contents/Java/my app.jar", {"ab", 7, "Contents/Java/my app.jar"}},
        {"ab\t 0   Contents/PlugIns/jdk/Contents/Home/lib/modules",
         {"ab", 0, "Contents/PlugIns/jdk/Contents/Home/lib/modules"}},
        {"ab 18446744073709551615 big", {"ab", 18446744073709551615U, "big"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseCacheInputsList(c.line), std::vector<CacheInput>{c.expected}) << c.line;
}

TEST(CacheInputsList, LeavesOutLinesWithoutAllThreeFields) {
    const char *const lines[] = {
        "",
        "   ",
        "ab",
        "ab 12",
        "ab 12   ",
        "ab twelve Contents/Java/app.jar",
        "ab 18446744073709551616 Contents/Java/app.jar", // beyond the largest size
    };
    for (const char *line : lines)
        EXPECT_EQ(parseCacheInputsList(line), std::vector<CacheInput>{}) << '"' << line << '"';
}

TEST(CacheInputsList, KeepsTheOrderOfItsLinesAndSkipsOnlyTheDamagedOnes) {
    const std::vector<CacheInput> read =
        parseCacheInputsList("b1 2 Contents/Java/b.jar\n"
                             "damaged\n"
                             "a1 1 Contents/Java/a.jar\n"
                             "a2 3 Contents/Java/a.jar"); // the last line has no line feed
    EXPECT_EQ(read, (std::vector<CacheInput>{{"b1", 2, "Contents/Java/b.jar"},
                                             {"a1", 1, "Contents/Java/a.jar"},
                                             {"a2", 3, "Contents/Java/a.jar"}}));
}

TEST(CacheInputsList, WritesOneLinePerEntryThatReadsBackTheSame) {
    const std::vector<CacheInput> inputs = {
        {"0123456789abcdef", 4096, "Contents/Java/app.jar"},
        {"fedcba9876543210", 0, "Contents/Java/with space.jar"},
        {"0000000000000000", 123456789012, "Contents/PlugIns/jdk/Contents/Home/lib/modules"},
    };
    const std::string text = writeCacheInputsList(inputs);
    EXPECT_EQ(text,
              "0123456789abcdef 4096 Contents/Java/app.jar\n"
              "fedcba9876543210 0 Contents/Java/with space.jar\n"
              "0000000000000000 123456789012 Contents/PlugIns/jdk/Contents/Home/lib/modules\n");
    EXPECT_EQ(parseCacheInputsList(text), inputs);
    EXPECT_EQ(writeCacheInputsList({}), "");
}

} // namespace
