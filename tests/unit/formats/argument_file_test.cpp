// The argument-file reader: how a packager's file of bundle-make arguments is split.
#include "formats/argument_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Arguments = std::vector<std::string>;
using testing::HasSubstr;

TEST(ArgumentFile, SplitsAtWhiteSpaceAndKeepsQuotedTextWhole) {
    struct Case {
        const char *what;
        std::string text;
        Arguments expected;
    };
    const Case cases[] = {
        {"lines and runs of blanks",
         "--name  Viewer\n\t--jar a.jar\r\n",
         {"--name", "Viewer", "--jar", "a.jar"}},
        {"a single-quoted space and backslash",
         "--option '-Dx=a \\ b'",
         {"--option", "-Dx=a \\ b"}},
        {"a double-quoted escape", "\"say \\\"hi\\\" \\\\ \\n\"", {"say \"hi\" \\ \\n"}},
        {"quoted and plain pieces joined", "--jar=\"my lib\"/a.jar", {"--jar=my lib/a.jar"}},
        {"empty arguments", "--argument '' --argument \"\"", {"--argument", "", "--argument", ""}},
        {"a quote spanning lines", "'a\nb' c", {"a\nb", "c"}},
        {"comments",
         "# made by the build\n--name X # the name\n--option a#b",
         {"--name", "X", "--option", "a#b"}},
        {"the other quote inside", "'say \"x\"' \"it's\"", {"say \"x\"", "it's"}},
        {"nothing but blanks and comments", " \n# only\n", {}},
        {"no line end at the end", "--debug", {"--debug"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formats::splitArgumentFile(c.text), c.expected) << c.what;
}

TEST(ArgumentFile, NamesTheLineOfAQuoteLeftOpenOrANulByte) {
    struct Case {
        std::string text;
        const char *message;
    };
    const Case cases[] = {
        {"--name X\n--option 'open\nstill", "line 2: the quote ' opened here is not closed"},
        {"\"a\\\"", "line 1: the quote \" opened here is not closed"},
        {std::string("--name\nX\0Y", 10), "line 2: a NUL byte"},
        {std::string("'\n\0'", 4), "line 2: a NUL byte"},
    };
    for (const Case &c : cases) {
        try {
            formats::splitArgumentFile(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error &error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
    }
}

} // namespace
