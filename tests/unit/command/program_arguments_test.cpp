// The working copy of the program arguments with the process-serial-number filter,
// and "$APP_ROOT" in the environment.
#include "command_fixture.hpp"

#include <gtest/gtest.h>

using command_testing::CommandFixture;

namespace {

struct ProgramArguments : CommandFixture, ::testing::Test {};

// Writable C strings that live as long as the test, as the process's arguments do.
struct Argv {
    std::vector<std::string> storage;
    std::vector<char *> pointers;
    explicit Argv(std::vector<std::string> args) : storage(std::move(args)) {
        for (auto &arg : storage)
            pointers.push_back(arg.data());
    }
};

std::vector<std::string> textsOf(const std::vector<char *> &pointers) {
    return {pointers.begin(), pointers.end()};
}

} // namespace

TEST(PsnArgument, MatchesTheWholeTextOnly) {
    for (const char *argument : {"-psn_0_12345", "-psn_9_1", "-psn_0_0"})
        EXPECT_TRUE(command::isPsnArgument(argument)) << argument;
    for (const char *argument :
         {"-psn_10_123", "-psn_0_", "-psn_0_12x", "-PSN_0_1", "-psn__1", "-psn_a_1", "-psn_01",
          "-psn_012", "-psn_0x1", "x-psn_0_1", "-psn_0_1 ", " -psn_0_1", "-psn_0_1\n", "--psn_0_1",
          "-psn_0_-1", "-psn", ""})
        EXPECT_FALSE(command::isPsnArgument(argument)) << argument;
}

TEST_F(ProgramArguments, TheFilterRemovesPsnArgumentsOnlyWhenAskedAndKeepsThePointers) {
    struct Case {
        const char *name;
        std::optional<formats::Value> ignorePsn;
        std::vector<std::string> args;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"one removed", true, {"-psn_0_12345", "report.txt"}, {"report.txt"}},
        {"several, together and apart",
         formats::Value("YES"),
         {"-psn_0_1", "-psn_1_22", "a", "-psn_0_12x", "-psn_2_3", "b"},
         {"a", "-psn_0_12x", "b"}},
        {"only a psn argument", true, {"-psn_0_12345"}, {}},
        {"false keeps it", false, {"-psn_0_12345", "report.txt"}, {"-psn_0_12345", "report.txt"}},
        {"absent keeps it", std::nullopt, {"-psn_0_12345"}, {"-psn_0_12345"}},
    };
    for (const auto &c : cases) {
        CommandFixture f;
        if (c.ignorePsn)
            f.set("IgnorePSN", *c.ignorePsn);
        Argv argv(c.args);
        const std::vector<char *> captured = argv.pointers;
        f.state.progargc = static_cast<int>(argv.pointers.size());
        f.state.progargv = argv.pointers.data();
        command::filterProgramArguments(f.state, f.fake);

        EXPECT_EQ(textsOf(f.state.programArguments), c.expected) << c.name;
        // Same strings, not copies; the captured vector itself is untouched.
        for (char *kept : f.state.programArguments)
            EXPECT_NE(std::find(captured.begin(), captured.end(), kept), captured.end()) << c.name;
        EXPECT_EQ(argv.pointers, captured) << c.name;
        EXPECT_EQ(textsOf(argv.pointers), c.args) << c.name;
    }
}

TEST_F(ProgramArguments, NoProgramArgumentsGiveAnEmptyCopy) {
    set("IgnorePSN", true);
    state.progargc = 0;
    state.progargv = nullptr;
    command::filterProgramArguments(state, fake);
    EXPECT_TRUE(state.programArguments.empty());
}

TEST_F(ProgramArguments, EnvironmentValuesHoldingAppRootAreRewrittenAndNothingElse) {
    state.bundlePath = "/Apps/My App.app";
    fake.env = {
        {"PATHS", "$APP_ROOT/lib:$APP_ROOT/bin"},
        {"PLURAL", "$APP_ROOTS"},
        {"BRACED", "${APP_ROOT}"},
        {"LOWER", "$app_root"},
        {"NAME_$APP_ROOT", "plain"},
        {"EMPTY", ""},
        {"ALREADY", "/Apps/My App.app/lib"},
    };
    command::expandEnvironment(state, fake);
    EXPECT_EQ(fake.setenvCalls, (std::vector<std::pair<std::string, std::string>>{
                                    {"PATHS", "/Apps/My App.app/lib:/Apps/My App.app/bin"},
                                    {"PLURAL", "/Apps/My App.app"
                                               "S"},
                                }));
}

TEST_F(ProgramArguments, ABundlePathHoldingThePlaceholderIsNotExpandedAgain) {
    state.bundlePath = "/odd/$APP_ROOT.app";
    fake.env = {{"HOME_OF_APP", "$APP_ROOT"}};
    command::expandEnvironment(state, fake);
    EXPECT_EQ(fake.setenvCalls, (std::vector<std::pair<std::string, std::string>>{
                                    {"HOME_OF_APP", "/odd/$APP_ROOT.app"}}));
}
