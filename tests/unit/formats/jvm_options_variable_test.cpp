// The JVM's reading of JAVA_TOOL_OPTIONS and _JAVA_OPTIONS, as HotSpot splits them
// (checked against JDK 17: a quoted part keeps its spaces, an unclosed quote stops the
// JVM from starting).
#include "formats/jvm_options_variable.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Options = std::optional<std::vector<std::string>>;

TEST(JvmOptionsVariable, SplitsAtWhiteSpaceAndKeepsQuotedParts) {
    const std::pair<std::string, Options> cases[] = {
        {"", std::vector<std::string>{}},
        {" \t\n ", std::vector<std::string>{}},
        {"-Duser.home=/u", std::vector<std::string>{"-Duser.home=/u"}},
        {"  -Xmx1g\t-Da=1\n-Db\v-Dc\f-Dd\r", {{"-Xmx1g", "-Da=1", "-Db", "-Dc", "-Dd"}}},
        {"-Duser.home='/a b'", {{"-Duser.home=/a b"}}},
        {"\"-Duser.home=/a b\" -Dx", {{"-Duser.home=/a b", "-Dx"}}},
        {"-Dq=\"it's\" -Dp='say \"hi\"'", {{"-Dq=it's", "-Dp=say \"hi\""}}},
        {"-Da='x''y'\"z\"w", {{"-Da=xyzw"}}},
        {"''", {{""}}},
        {"-Duser.home='/a", std::nullopt},
        {"-Dok -Dbad=\"", std::nullopt},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(formats::splitJvmOptionsVariable(value), expected) << value;
}

} // namespace
