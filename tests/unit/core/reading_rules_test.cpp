// The boolean reading of Info.plist values and the one-integer substitution of
// localized formats.
#include "core/info_values.hpp"
#include "core/launch_error.hpp"
#include "core/text.hpp"
#include "formats/info_keys.hpp"
#include "formats/value.hpp"
#include "sys/path_text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

using formats::Dictionary;
using formats::Value;

namespace {

bool readAsBoolean(Value value) {
    Dictionary info;
    info.set("JVMDebug", std::move(value));
    return core::infoBoolean(info, "JVMDebug");
}

} // namespace

TEST(BooleanReading, TextsFollowTheLeadingCharacterRule) {
    // The sign and the zeros come before the letters as well as before the digits.
    const std::pair<const char *, bool> cases[] = {
        {"YES", true},  {"yes", true}, {"1", true},    {"+0012", true},  {"  t", true},
        {"true", true}, {"-01", true}, {"Y", true},    {"no", false},    {"0", false},
        {"", false},    {"-0", false}, {"0x1", false}, {"--1", false},   {"false", false},
        {"  ", false},  {"NO", false}, {"+", false},   {"\t\n9", true},  {"+Y", true},
        {"-t", true},   {"0y", true},  {"00T", true},  {" -0Yes", true}, {"+-Y", false},
        {"0N", false},  {"-", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(readAsBoolean(Value(text)), expected) << "text \"" << text << "\"";
}

TEST(BooleanReading, BooleansAndNumbers) {
    EXPECT_TRUE(readAsBoolean(Value(true)));
    EXPECT_FALSE(readAsBoolean(Value(false)));
    EXPECT_TRUE(readAsBoolean(Value(1)));
    EXPECT_TRUE(readAsBoolean(Value(std::int64_t{-3})));
    EXPECT_FALSE(readAsBoolean(Value(0)));
    EXPECT_TRUE(readAsBoolean(Value(0.5)));
    EXPECT_FALSE(readAsBoolean(Value(0.0)));
}

TEST(BooleanReading, AbsentIsFalseAndOtherKindsAreAClearError) {
    EXPECT_FALSE(core::infoBoolean(Dictionary(), "JVMDebug"));
    try {
        readAsBoolean(Value(formats::Array{Value("YES")}));
        FAIL() << "a list has no boolean reading";
    } catch (const core::LaunchError &error) {
        EXPECT_EQ(error.name(), "JavaLaunchError");
        EXPECT_NE(error.reason().find("JVMDebug"), std::string::npos) << error.reason();
        EXPECT_NE(error.reason().find("a list"), std::string::npos) << error.reason();
    }
}

TEST(InfoValues, WrongKindsNameTheKeyAndTheKindExpected) {
    Dictionary info;
    info.set("JVMOptions", Value("-Xmx1g"));
    info.set("JVMArguments", Value(formats::Array{Value("a"), Value(3)}));
    info.set("JVMDefaultOptions", Value(Dictionary()));
    Dictionary withNumber;
    withNumber.set("heap", Value(512));
    info.set("Bad", Value(withNumber));
    info.set("JVMMainClassName", Value(formats::Array{}));

    auto reasonOf = [](auto &&read) -> std::string {
        try {
            read();
        } catch (const core::LaunchError &error) {
            return error.reason();
        }
        return "no error";
    };
    EXPECT_EQ(reasonOf([&] { core::infoTextList(info, "JVMOptions"); }),
              "The Info.plist key JVMOptions must be a list of texts, but it holds a text.");
    EXPECT_EQ(reasonOf([&] { core::infoTextList(info, "JVMArguments"); }),
              "The Info.plist key JVMArguments must be a list of texts, but entry 2 holds an "
              "integer.");
    EXPECT_EQ(reasonOf([&] { core::infoTextDictionary(info, "Bad"); }),
              "The Info.plist key Bad must be a dictionary of texts, but its entry heap holds an "
              "integer.");
    EXPECT_EQ(reasonOf([&] { core::infoText(info, "JVMMainClassName"); }),
              "The Info.plist key JVMMainClassName must be a text, but it holds a list.");
    EXPECT_FALSE(core::infoText(info, "Missing").has_value());
    EXPECT_TRUE(core::infoTextDictionary(info, "JVMDefaultOptions")->empty());
}

TEST(InfoValues, TheReadersFollowTheKeyTable) {
    Dictionary info;
    info.set("CFBundleIdentifier", Value(7));
    info.set("CFBundleName", Value(formats::Array{Value("A"), Value(2)}));
    info.set("JVMRuntime", Value("rt"));
    // Passed over as if absent, as the table says; any value described.
    EXPECT_EQ(core::infoText(info, "CFBundleIdentifier"), std::nullopt);
    EXPECT_EQ(core::infoDescription(info, "CFBundleName"), "(A, 2)");
    // A step reading a key as another kind than its row is a fault of the code.
    EXPECT_THROW(core::infoBoolean(info, "JVMRuntime"), std::logic_error);
    EXPECT_THROW(core::infoText(info, "CFBundleName"), std::logic_error);
    EXPECT_THROW(core::infoTextList(info, "JVMDebug"), std::logic_error);

    // What bundle-inspect says: the launch's own reason, or that it passes the value over.
    const auto problem = [&info](const char *key) {
        return core::valueKindProblem(info, *formats::findInfoKey(key));
    };
    EXPECT_EQ(problem("CFBundleIdentifier"),
              "The Info.plist key CFBundleIdentifier must be a text, but it holds an integer; "
              "the launch passes it over as if it were absent.");
    EXPECT_EQ(problem("CFBundleName"), std::nullopt);
    EXPECT_EQ(problem("JVMRuntime"), std::nullopt);
    EXPECT_EQ(problem("JVMVersion"), std::nullopt) << "absent";
    info.set("JVMVersion", Value(17));
    EXPECT_EQ(problem("JVMVersion"),
              "The Info.plist key JVMVersion must be a text, but it holds an integer.");
}

TEST(SubstituteInteger, FillsOnePlaceholderAndLeavesTheRestLiteral) {
    const std::pair<const char *, const char *> cases[] = {
        {"Java %d is required.", "Java 7 is required."},
        {"Java %i", "Java 7"},
        {"Java %ld", "Java 7"},
        {"Java %u", "Java 7"},
        {"Java %1$d please", "Java 7 please"},
        {"Java %@", "Java 7"},
        {"100%% sure: %d", "100% sure: 7"},
        {"%d and %d", "7 and %d"},
        {"%s %n %x %d", "%s %n %x 7"},
        {"no placeholder", "no placeholder"},
        {"trailing %", "trailing %"},
        {"%", "%"},
    };
    for (const auto &[format, expected] : cases)
        EXPECT_EQ(core::substituteInteger(format, 7), expected) << "format \"" << format << "\"";
}

// The placeholder's flags, width and precision, against the C library's printf: the
// launcher never hands the bundle's text to printf, but fills it in as printf would.
TEST(SubstituteInteger, FlagsWidthAndPrecisionAreHonouredAsPrintfWould) {
    const char *const flags[] = {"", "-", "0", "+", " ", "#", "-0", "+0", " +", "0-"};
    const char *const widths[] = {"", "1", "3", "12"};
    const char *const precisions[] = {"", ".", ".0", ".2", ".5"};
    const long long values[] = {0, 7, 42, -5, 123456};
    for (const char *flag : flags)
        for (const char *width : widths)
            for (const char *precision : precisions)
                for (long long value : values) {
                    const std::string conversion = std::string(flag) + width + precision;
                    char expected[64];
                    std::snprintf(expected, sizeof expected, ("[%" + conversion + "lld]").c_str(),
                                  value);
                    EXPECT_EQ(core::substituteInteger("[%" + conversion + "d]", value), expected)
                        << "\"%" << conversion << "d\" with " << value;
                }
    const std::pair<const char *, const char *> cases[] = {
        {"Java %1$3d please", "Java   7 please"},
        {"Java %-3ld|", "Java 7  |"},
        {"Java %+u", "Java 7"},   // an unsigned number has no sign
        {"Java %3@", "Java   7"}, // the number's description, padded
        {"Java %-3@|", "Java 7  |"},
        {"Java %*d", "Java %*d"}, // a width from an argument there is not
    };
    for (const auto &[format, expected] : cases)
        EXPECT_EQ(core::substituteInteger(format, 7), expected) << "format \"" << format << "\"";
    // A width no version needs is held to the widest filled placeholder.
    EXPECT_EQ(core::substituteInteger("%999999999999999999999d", 7),
              std::string(core::kWidestFilledPlaceholder - 1, ' ') + "7");
    EXPECT_EQ(core::substituteInteger("%.100d", 7),
              std::string(core::kWidestFilledPlaceholder - 1, '0') + "7");
}

TEST(AppendPathComponent, JoinsWithExactlyOneSeparator) {
    EXPECT_EQ(sys::appendPathComponent("/R", "lib/deploy.jar"), "/R/lib/deploy.jar");
    EXPECT_EQ(sys::appendPathComponent("/R/", "lib/deploy.jar"), "/R/lib/deploy.jar");
    EXPECT_EQ(sys::appendPathComponent("/B/Contents/PlugIns", ""), "/B/Contents/PlugIns");
    EXPECT_EQ(sys::appendPathComponent("/", "x"), "/x");
    EXPECT_EQ(sys::appendPathComponent("", "x"), "x");
}
