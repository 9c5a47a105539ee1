// The list of a start-up cache's inputs: which lines read as entries and which are
// left out, which of them record a jar's time, and that what is written reads back as
// the same entries.
#include "formats/cache_inputs_list.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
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

TEST(CacheInputsList, TellsATimeLineAndItsSecondsFromAFingerprint) {
    struct Case {
        const char *word;
        bool timeLine;
        std::optional<std::int64_t> seconds;
    };
    const Case cases[] = {
        {"time:1767225600", true, 1767225600},
        {"time:0", true, 0},
        {"time:-86400", true, -86400}, // before 1970
        {"time:9223372036854775807", true, INT64_MAX},
        {"time:-9223372036854775808", true, INT64_MIN},
        // What is no such number reads as no time, and so is compared with nothing.
        {"time:9223372036854775808", true, std::nullopt},
        {"time:-9223372036854775809", true, std::nullopt},
        {"time:", true, std::nullopt},
        {"time:-", true, std::nullopt},
        {"time:+5", true, std::nullopt},
        {"time:12x", true, std::nullopt},
        {"cbf29ce484222325", false, std::nullopt},
        {"ends:0fb1a94fba76cffe", false, std::nullopt},
        {"Time:5", false, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::vector<CacheInput> read =
            parseCacheInputsList(std::string(c.word) + " 3 Contents/Java/app.jar\n");
        ASSERT_EQ(read.size(), 1U) << c.word;
        EXPECT_EQ(formats::isModificationTimeEntry(read[0]), c.timeLine) << c.word;
        EXPECT_EQ(formats::modificationTimeOf(read[0]), c.seconds) << c.word;
    }
}

TEST(CacheInputsList, WritesTimeLinesThatReadBackTheSame) {
    std::vector<CacheInput> inputs;
    for (const std::int64_t seconds :
         {std::int64_t{1767225600}, std::int64_t{-1}, INT64_MIN, INT64_MAX}) {
        inputs.push_back(formats::modificationTimeEntry(seconds, 15, "Contents/Java/my app.jar"));
        inputs.push_back({"c6ff8c0e284d68fa", 15, "Contents/Java/my app.jar"});
    }
    const std::string text = writeCacheInputsList(inputs);
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "time:1767225600 15 Contents/Java/my app.jar\n"
              "c6ff8c0e284d68fa 15 Contents/Java/my app.jar\n");
    const std::vector<CacheInput> read = parseCacheInputsList(text);
    ASSERT_EQ(read, inputs);
    EXPECT_EQ(formats::modificationTimeOf(read[0]), 1767225600);
    EXPECT_EQ(formats::modificationTimeOf(read[2]), -1);
    EXPECT_EQ(formats::modificationTimeOf(read[4]), INT64_MIN);
    EXPECT_EQ(formats::modificationTimeOf(read[6]), INT64_MAX);
    EXPECT_EQ(formats::modificationTimeOf(read[1]), std::nullopt);
}

} // namespace
