// main's rules: capturing the program arguments, a later run in the same process,
// exit statuses, and the alert for a failed launch.
#include "launcher/entry.hpp"
#include "launcher/reexec.hpp"

#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

using formats::Value;
using testing_support::FakePlatform;
using testing_support::TempDir;

namespace {

// The pointers (to compare the program arguments by identity) and, since the launch's
// own copies end with the launch, the texts.
struct Recorded {
    std::vector<char *> argv;
    std::vector<std::string> texts;
    int launchCount = -1;
};
std::vector<Recorded> calls;
int jliResult = 0;

int recordingLaunch(int argc, char **argv, int, const char **, int, const char **, const char *,
                    const char *, const char *, const char *, unsigned char, unsigned char,
                    unsigned char, int) {
    calls.push_back({std::vector<char *>(argv, argv + argc),
                     std::vector<std::string>(argv, argv + argc), launcher::launchCount});
    return jliResult;
}

// A bundle with a main class and an in-bundle runtime whose library "loads" through
// the fake loader.
struct Entry : ::testing::Test {
    TempDir dir;
    FakePlatform fake;
    std::string library;

    Entry() {
        fake.bundle = dir.str() + "/App.app";
        dir.mkdir("App.app/Contents/Java");
        library = dir.write("App.app/Contents/PlugIns/rt/Contents/Home/lib/jli/libjli.dylib", "")
                      .string();
        fake.libraries[library]["JLI_Launch"] = reinterpret_cast<void *>(&recordingLaunch);
        fake.info.set("JVMRuntime", Value("rt"));
        fake.info.set("JVMMainClassName", Value("Main"));
        calls.clear();
        jliResult = 0;
        launcher::launchCount = 0;
        launcher::progargc = 0;
        launcher::progargv = nullptr;
    }
    ~Entry() override {
        launcher::launchCount = 0;
        launcher::progargc = 0;
        launcher::progargv = nullptr;
    }
};

// The program arguments at the end of a recorded vector (after the main class).
std::vector<char *> programArgumentsOf(const Recorded &call) {
    for (std::size_t i = 0; i < call.texts.size(); ++i)
        if (call.texts[i] == "Main")
            return {call.argv.begin() + static_cast<long>(i) + 1, call.argv.end()};
    return {};
}

} // namespace

TEST_F(Entry, NoProgramArguments) {
    char command[] = "/App.app/Contents/MacOS/App";
    char *argv[] = {command, nullptr};
    EXPECT_EQ(launcher::runMain(1, argv, fake), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(programArgumentsOf(calls[0]).empty());
    EXPECT_EQ(launcher::progargc, 0);
    EXPECT_EQ(launcher::progargv, nullptr);
    EXPECT_EQ(calls[0].argv[0], command);
    EXPECT_EQ(calls[0].launchCount, 1);
}

TEST_F(Entry, ProgramArgumentsAreTheProcessesOwnStrings) {
    char command[] = "App", a[] = "one", b[] = "two words", c[] = "-psn_0_1";
    char *argv[] = {command, a, b, c, nullptr};
    EXPECT_EQ(launcher::runMain(4, argv, fake), 0);
    EXPECT_EQ(launcher::progargc, 3);
    EXPECT_EQ(launcher::progargv, argv + 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(programArgumentsOf(calls[0]), (std::vector<char *>{a, b, c}));
}

TEST_F(Entry, ALaterRunKeepsTheFirstRunsProgramArguments) {
    // With LD_LIBRARY_PATH set the first run leaves its re-execution note; a later run
    // in the same image must still launch anew.
    fake.env = {{"LD_LIBRARY_PATH", "/opt/lib"}};
    char command[] = "App", a[] = "first";
    char *argv[] = {command, a, nullptr};
    launcher::runMain(2, argv, fake);
    ASSERT_TRUE(fake.reexecutionNote);
    EXPECT_EQ(fake.env.size(), 1u) << "the note is no environment variable";

    char again[] = "again", x[] = "other", y[] = "args";
    char *argv2[] = {again, x, y, nullptr};
    EXPECT_EQ(launcher::runMain(3, argv2, fake), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].argv[0], again);
    EXPECT_EQ(programArgumentsOf(calls[1]), std::vector<char *>{a});
    EXPECT_EQ(calls[1].launchCount, 2);
}

TEST_F(Entry, NoNoteIsLeftWhenTheRuntimeCannotExecuteTheProcessAgain) {
    char command[] = "App";
    char *argv[] = {command, nullptr};
    launcher::runMain(1, argv, fake);
    EXPECT_FALSE(fake.reexecutionNote);
    EXPECT_TRUE(fake.env.empty());
}

TEST_F(Entry, ExitStatusIsWhatJLILaunchReturns) {
    char command[] = "App";
    char *argv[] = {command, nullptr};
    for (int result : {0, 1, 42}) {
        jliResult = result;
        launcher::launchCount = 0;
        EXPECT_EQ(launcher::runMain(1, argv, fake), result);
    }
    EXPECT_TRUE(fake.alerts.empty());

    // A re-executed image ends with its own call's result as well.
    jliResult = 3;
    launcher::launchCount = 0;
    fake.reexecutionNote =
        launcher::encodeReexecutionNote({fake.pid, library, std::nullopt, {"App"}});
    EXPECT_EQ(launcher::runMain(1, argv, fake), 3);
}

TEST_F(Entry, AFailedLaunchShowsTheLocalizedReasonAndExitsOne) {
    fake.info = formats::Dictionary();
    fake.info.set("JVMRuntime", Value("rt"));
    fake.strings["MainClassNameRequired"] = "Viewer names no main class.";
    char command[] = "App";
    char *argv[] = {command, nullptr};
    EXPECT_EQ(launcher::runMain(1, argv, fake), 1);
    EXPECT_EQ(fake.alerts, std::vector<std::string>{"Viewer names no main class."});
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(fake.linesContaining("Viewer names no main class.").empty())
        << "no log line of its own for a caught failure";

    FakePlatform bare = fake;
    bare.strings.clear();
    bare.alerts.clear();
    EXPECT_EQ(launcher::runMain(1, argv, bare), 1);
    EXPECT_EQ(bare.alerts, std::vector<std::string>{"MainClassNameRequired"});
}

// Whatever is thrown ends in the alert and status 1: a platform failure shows its own
// text, as does the platform's own kind of exception (an NSException on a Mac), and
// anything else that is no std::exception a reason saying the failure was unexpected.
TEST_F(Entry, EveryFailureEndsInTheAlertAndStatusOne) {
    struct Foreign {}; // no std::exception
    struct PlatformsOwn {
        std::string reason;
    };
    const struct {
        const char *what;
        std::function<void()> fail;
        std::string alert;
    } cases[] = {
        {"a platform failure",
         [] {
             throw std::runtime_error(
                 "The Info.plist at /x/Contents/Info.plist is not a valid property list.");
         },
         "The Info.plist at /x/Contents/Info.plist is not a valid property list."},
        {"the platform's own exception",
         [] { throw PlatformsOwn{"*** -[NSURL initFileURLWithPath:]: nil string parameter"}; },
         "*** -[NSURL initFileURLWithPath:]: nil string parameter"},
        {"a type of no exception", [] { throw Foreign{}; },
         "The application could not be launched because of an unexpected failure."},
        {"an integer", [] { throw 7; },
         "The application could not be launched because of an unexpected failure."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        struct Broken : FakePlatform {
            std::function<void()> fail;
            formats::Dictionary infoDictionary() override {
                fail();
                return {};
            }
            std::optional<std::string>
            foreignExceptionReason(const std::exception_ptr &failure) override {
                try {
                    std::rethrow_exception(failure);
                } catch (const PlatformsOwn &own) {
                    return own.reason;
                } catch (...) {
                    return std::nullopt;
                }
            }
        } broken;
        broken.fail = c.fail;
        char command[] = "App";
        char *argv[] = {command, nullptr};
        EXPECT_EQ(launcher::runMain(1, argv, broken), 1);
        EXPECT_EQ(broken.alerts, std::vector<std::string>{c.alert});
    }
}

TEST_F(Entry, SuccessfulPrivilegedRelaunchEndsWithStatusZeroAndNoRuntime) {
    fake.info.set("JVMRunPrivileged", Value(false));
    fake.appleScriptResult = true;
    char command[] = "App";
    char *argv[] = {command, nullptr};
    EXPECT_EQ(launcher::runMain(1, argv, fake), 0);
    EXPECT_EQ(fake.appleScriptsRun.size(), 1u);
    EXPECT_TRUE(fake.librariesOpened.empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(Entry, AReexecutionOfTheSameProcessHandsItsVectorOnUnchanged) {
    fake.reexecutionNote = launcher::encodeReexecutionNote(
        {fake.pid, library, std::nullopt, {"App", "-Djava.class.path=/x", "Main"}});
    char command[] = "App", option[] = "-Djava.class.path=/x", main[] = "Main";
    char *argv[] = {command, option, main, nullptr};
    EXPECT_EQ(launcher::runMain(3, argv, fake), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, (std::vector<char *>{command, option, main}));
    EXPECT_FALSE(fake.reexecutionNote)
        << "the note is taken so that nothing started later takes it for its own";
    EXPECT_EQ(launcher::progargc, 0) << "a re-execution captures no program arguments";
}

TEST_F(Entry, AMarkLeftByAnotherProcessIsIgnored) {
    for (const std::string &note :
         {launcher::encodeReexecutionNote({1, library, std::nullopt, {"App", "arg"}}),
          std::string("not a note")}) {
        fake.reexecutionNote = note;
        calls.clear();
        char command[] = "App", a[] = "arg";
        char *argv[] = {command, a, nullptr};
        EXPECT_EQ(launcher::runMain(2, argv, fake), 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_GT(calls[0].texts.size(), 3u) << "an ordinary launch builds its own vector";
        EXPECT_EQ(programArgumentsOf(calls[0]), std::vector<char *>{a});
        EXPECT_FALSE(fake.reexecutionNote) << "an inherited note goes no further";
        launcher::launchCount = 0;
    }
}

TEST_F(Entry, AnImageThatExecutesItselfWithOtherArgumentsLaunchesAnew) {
    // The note names this process, but argv is not the vector libjli was handed: the
    // application started its own image again (execv of /proc/self/exe with its own
    // arguments, say), which is an ordinary start.
    const std::vector<std::vector<std::string>> others = {
        {"App", "arg"},                                  // the launcher's own arguments
        {"App", "-Djava.class.path=/x"},                 // the vector cut short
        {"App", "-Djava.class.path=/x", "Main", "more"}, // the vector and more
        {"Other", "-Djava.class.path=/x", "Main"},
    };
    for (const auto &other : others) {
        SCOPED_TRACE(testing::PrintToString(other));
        calls.clear();
        launcher::launchCount = 0;
        fake.reexecutionNote = launcher::encodeReexecutionNote(
            {fake.pid, library, std::nullopt, {"App", "-Djava.class.path=/x", "Main"}});
        std::vector<std::string> texts = other;
        std::vector<char *> argv;
        for (std::string &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        EXPECT_EQ(launcher::runMain(static_cast<int>(texts.size()), argv.data(), fake), 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].texts[0], texts[0]);
        EXPECT_TRUE(std::find(calls[0].texts.begin(), calls[0].texts.end(), "Main") !=
                    calls[0].texts.end());
        EXPECT_EQ(std::vector<char *>(argv.begin() + 1, argv.end() - 1),
                  programArgumentsOf(calls[0]))
            << "an ordinary launch: its own vector, with argv as the program arguments";
        EXPECT_FALSE(fake.reexecutionNote) << "the note goes no further";
    }
}

TEST(ReexecutionNote, KeepsEveryFieldAndRefusesOtherTexts) {
    using launcher::ReexecutionNote;
    for (const ReexecutionNote &note : {
             ReexecutionNote{77, "/a b/lib/libjli.dylib", std::nullopt, {"App"}},
             ReexecutionNote{123456,
                             "/x\n:y/libjli.so",
                             std::string("/rt/lib/deploy.jar"),
                             {"/A b/App", "", "-Dx=-", "+", "3", "Grüße"}},
             ReexecutionNote{1, "/l", std::string(), {}},
         }) {
        auto decoded = launcher::decodeReexecutionNote(launcher::encodeReexecutionNote(note));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->processId, note.processId);
        EXPECT_EQ(decoded->library, note.library);
        EXPECT_EQ(decoded->appClassPath, note.appClassPath);
        EXPECT_EQ(decoded->arguments, note.arguments);
    }
    using namespace std::string_literals;
    for (const std::string &text : {""s, "42"s, "42\0/l"s, "\0/l\0-\0000"s, "4x\0/l\0-\0000"s,
                                    "42\0/l\0\0000"s, "42\0/l\0?\0000"s, "42\0/l\0-"s,
                                    "42\0/l\0-\0001"s, "42\0/l\0-\0001\0a\0b"s, "42\0/l\0-\0x"s})
        EXPECT_FALSE(launcher::decodeReexecutionNote(text)) << testing::PrintToString(text);
}

// As the macOS runtime does, the first JLI_Launch call runs main again on a new thread
// and waits for it; the bundle changes in between so that the second run fails.
FakePlatform *rerunPlatform = nullptr;
int secondRunStatus = -1;

int rerunningLaunch(int argc, char **argv, int, const char **, int, const char **, const char *,
                    const char *, const char *, const char *, unsigned char, unsigned char,
                    unsigned char, int) {
    if (launcher::launchCount == 1) {
        formats::Dictionary withoutMainClass;
        withoutMainClass.set("JVMRuntime", Value("rt"));
        withoutMainClass.set("JVMRunPrivileged", Value(true));
        rerunPlatform->info = withoutMainClass;
        std::thread second(
            [&] { secondRunStatus = launcher::runMain(argc, argv, *rerunPlatform); });
        second.join();
    }
    return 0;
}

TEST_F(Entry, ASecondRunOnANewThreadAsksNoPrivilegesAndAlertsOnTheMainThread) {
    fake.libraries[library]["JLI_Launch"] = reinterpret_cast<void *>(&rerunningLaunch);
    fake.info.set("JVMRunPrivileged", Value(true));
    fake.appleScriptResult = false; // refused: the first run goes on without privileges
    rerunPlatform = &fake;
    secondRunStatus = -1;
    char command[] = "App";
    char *argv[] = {command, nullptr};
    EXPECT_EQ(launcher::runMain(1, argv, fake), 0);
    EXPECT_EQ(secondRunStatus, 1);
    EXPECT_EQ(fake.appleScriptsRun.size(), 1u) << "the user is asked once, by the first run";
    EXPECT_EQ(fake.alerts, std::vector<std::string>{"MainClassNameRequired"});
    EXPECT_EQ(fake.mainThreadRuns, 2) << "the AppleScript and the alert";
    EXPECT_TRUE(fake.calledOffMainThread.empty());
}
