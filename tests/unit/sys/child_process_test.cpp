// The child-process runner, with real children (/bin/sh and the system's small tools):
// how a child ended, whatever SIGCHLD disposition the runner inherited; deadlines and
// stop requests, with what the child started; the output limit; the environment,
// working folder and standard descriptors the child gets; children that cannot start.
#include "support/temp_dir.hpp"
#include "sys/child_process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sys::ChildInput;
using sys::ChildOutput;
using sys::ChildProcessError;
using sys::ChildRequest;
using sys::ChildResult;
using sys::runChild;
using sys::RunningChild;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using testing_support::TempDir;
using Clock = std::chrono::steady_clock;

const std::string kShell = "/bin/sh";

// A shell script as the child. Every child that waits for something is given a
// deadline, so that a runner that hangs fails the test instead of hanging it.
ChildRequest shell(const std::string &script, const std::vector<std::string> &more = {}) {
    ChildRequest request;
    request.arguments = {kShell, "-c", script};
    request.arguments.insert(request.arguments.end(), more.begin(), more.end());
    request.deadline = 60s;
    return request;
}

std::size_t openDescriptorCount() {
    std::size_t count = 0;
    for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it)
        ++count;
    return count;
}

// Whether the process has ended: gone, or a zombie no one has reaped yet (a process
// whose parent ended goes to whatever reaps orphans here, which may take a moment or,
// in a container without an init, for ever).
bool hasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || text.substr(close + 2, 1) == "Z";
}

bool endsSoon(pid_t pid) {
    for (auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(10ms))
        if (hasEnded(pid))
            return true;
    return false;
}

pid_t processIdIn(const std::string &output) {
    return static_cast<pid_t>(std::stol(output));
}

// SIGCHLD's disposition set for a scope, and put back at its end.
class ChildSignalSetTo {
  public:
    ChildSignalSetTo(void (*handler)(int), int flags) {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGCHLD, &action, &saved_);
    }
    ~ChildSignalSetTo() { ::sigaction(SIGCHLD, &saved_, nullptr); }
    ChildSignalSetTo(const ChildSignalSetTo &) = delete;
    ChildSignalSetTo &operator=(const ChildSignalSetTo &) = delete;

  private:
    struct sigaction saved_ {};
};

extern "C" void noteChildSignal(int) {}

struct sigaction childSignalNow() {
    struct sigaction now {};
    ::sigaction(SIGCHLD, nullptr, &now);
    return now;
}

TEST(ChildProcess, PassesArgumentsAsTheyAreAndReportsHowTheChildEnded) {
    ChildResult exited = runChild(shell("printf '[%s]' \"$0\" \"$@\"; exit 3",
                                        {"zero", "two words", "'quoted' \"$HOME\"", ""}));
    EXPECT_EQ(exited.standardOutput, "[zero][two words]['quoted' \"$HOME\"][]");
    EXPECT_EQ(exited.exitStatus, 3);
    EXPECT_EQ(exited.signal, std::nullopt);
    EXPECT_FALSE(exited.deadlinePassed || exited.stopped);

    ChildResult killed = runChild(shell("kill -9 $$"));
    EXPECT_EQ(killed.exitStatus, std::nullopt);
    EXPECT_EQ(killed.signal, SIGKILL);

    // The file run may differ from the name the child is given as argv[0].
    ChildRequest named;
    named.arguments = {"given-name", "-c", "echo \"$0\""};
    named.executable = kShell;
    EXPECT_EQ(runChild(named).standardOutput, "given-name\n");
}

// With SIGCHLD ignored (or SA_NOCLDWAIT set) the kernel reaps a child by itself the
// moment it ends, and a plain waitpid fails with ECHILD: the runner must still see the
// exit status, and leave the disposition as it found it.
TEST(ChildProcess, SeesHowTheChildEndedWhateverSigchldDispositionItInherited) {
    struct Case {
        const char *what;
        void (*handler)(int);
        int flags;
    } const cases[] = {
        {"ignored", SIG_IGN, 0},
        {"default with SA_NOCLDWAIT", SIG_DFL, SA_NOCLDWAIT},
        {"a handler with SA_NOCLDWAIT", noteChildSignal, SA_NOCLDWAIT},
        {"default", SIG_DFL, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChildSignalSetTo disposition(c.handler, c.flags);
        EXPECT_EQ(runChild(shell("exit 3")).exitStatus, 3);
        EXPECT_EQ(runChild(shell("kill -TERM $$")).signal, SIGTERM);
        // The split form holds the disposition for as long as its child lives.
        RunningChild child(shell("read line; exit 4"));
        ::usleep(100 * 1000); // the child reads end of file and ends meanwhile
        EXPECT_EQ(child.wait().exitStatus, 4);
        const struct sigaction after = childSignalNow();
        EXPECT_EQ(after.sa_handler, c.handler);
        EXPECT_EQ(after.sa_flags & SA_NOCLDWAIT, c.flags & SA_NOCLDWAIT);
    }
}

// A wait that fails is an error naming the program, never a child that ended with 0:
// here something else in the process reaps the child first.
TEST(ChildProcess, AChildThatCannotBeWaitedForIsAnErrorNotASuccess) {
    ChildRequest request = shell("sleep 1; exit 0");
    request.stopWhen = [] {
        int status = 0;
        ::waitpid(-1, &status, 0);
        return false;
    };
    try {
        ChildResult result = runChild(request);
        ADD_FAILURE() << "reported as ended, with status " << result.exitStatus.value_or(-1);
    } catch (const ChildProcessError &error) {
        EXPECT_EQ(error.program(), kShell);
        EXPECT_THAT(error.what(), HasSubstr("The tool /bin/sh cannot be waited for"));
        EXPECT_EQ(error.reason(), std::strerror(ECHILD));
    }
}

// The child begins with every signal at its default action and none blocked, whatever
// the runner ignores or blocks (a JVM or a shell started with SIGCHLD or SIGINT
// ignored would behave differently).
TEST(ChildProcess, TheChildStartsWithNoSignalIgnoredOrBlocked) {
    ChildSignalSetTo ignored(SIG_IGN, 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousInterrupt {};
    ::sigaction(SIGINT, &ignore, &previousInterrupt);
    sigset_t blocked, previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);

    ChildRequest request;
    request.arguments = {"/bin/grep", "-E", "^Sig(Blk|Ign):", "/proc/self/status"};
    ChildResult result = runChild(request);

    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    ::sigaction(SIGINT, &previousInterrupt, nullptr);
    // The kernel's masks, read for the standard signals 1 to 31: the two above them
    // are glibc's own, which it sets up as it likes.
    std::istringstream lines(result.standardOutput);
    std::string label;
    unsigned long long blockedMask = 1, ignoredMask = 1;
    lines >> label >> std::hex >> blockedMask >> label >> ignoredMask;
    ASSERT_TRUE(lines) << result.standardOutput;
    EXPECT_EQ(blockedMask & 0x7fffffffull, 0u) << result.standardOutput;
    EXPECT_EQ(ignoredMask & 0x7fffffffull, 0u) << result.standardOutput;
}

// At the deadline the child alone is asked to end (SIGTERM), so that it can end what
// it started in its own order; after the grace period the child and its group are made
// to (SIGKILL).
TEST(ChildProcess, ADeadlineAsksTheChildToEndThenMakesIt) {
    struct Case {
        const char *what;
        std::string script;
        std::chrono::milliseconds grace;
        std::optional<int> exitStatus;
        std::optional<int> signal;
        std::string output;
        bool printsItsJob; // the first line of output is the process id of its job
    } const cases[] = {
        {"ends when asked", "exec sleep 30", 10s, std::nullopt, SIGTERM, "", false},
        {"asked alone, it ends its job in its own order",
         "trap 'wait $!; echo \"job ended $?\"; exit 0' TERM; (sleep 1; echo job done) & wait", 10s,
         0, std::nullopt, "job done\njob ended 0\n", false},
        {"ignores the request: made to end with its job", "trap '' TERM; sleep 30 & echo $!; wait",
         300ms, std::nullopt, SIGKILL, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChildRequest request = shell(c.script);
        request.ownProcessGroup = true;
        request.deadline = 300ms;
        request.graceAfterDeadline = c.grace;
        const Clock::time_point started = Clock::now();
        ChildResult result = runChild(request);
        const auto took = Clock::now() - started;
        EXPECT_TRUE(result.deadlinePassed);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
        EXPECT_EQ(result.signal, c.signal);
        EXPECT_GE(took, 300ms);
        EXPECT_LT(took, 8s);
        if (c.printsItsJob)
            EXPECT_TRUE(endsSoon(processIdIn(result.standardOutput))) << "the job lives on";
        else
            EXPECT_EQ(result.standardOutput, c.output);
    }
}

TEST(ChildProcess, AStopRequestEndsTheChildAndWhatItStarted) {
    ChildRequest request = shell("sleep 30 & echo $!; wait");
    request.ownProcessGroup = true;
    const Clock::time_point started = Clock::now();
    int asked = 0;
    request.stopWhen = [&] {
        ++asked;
        return Clock::now() - started >= 200ms;
    };
    ChildResult result = runChild(request);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.deadlinePassed);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_LT(Clock::now() - started, 8s);
    EXPECT_GT(asked, 1);
    EXPECT_TRUE(endsSoon(processIdIn(result.standardOutput))) << "the job lives on";
}

// A process the child started in the background keeps the outputs open: the runner
// takes what has arrived and returns once the child itself has ended.
TEST(ChildProcess, AJobLeftHoldingTheOutputsDoesNotHoldTheRunner) {
    const Clock::time_point started = Clock::now();
    ChildResult result = runChild(shell("sleep 30 & echo $!; echo done >&2"));
    EXPECT_LT(Clock::now() - started, 8s);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "done\n");
    EXPECT_FALSE(result.deadlinePassed);
    ::kill(processIdIn(result.standardOutput), SIGKILL);
}

// What is past the limit is read and dropped: the child is never blocked on a full
// pipe, and it finishes what it writes after.
TEST(ChildProcess, KeepsNoMoreOfEachOutputThanTheLimit) {
    const std::string script = "head -c 1048576 /dev/zero | tr '\\0' o; echo end >&2";
    struct Case {
        std::size_t limit;
        std::size_t outputKept;
        bool outputCut;
        std::string errorKept;
        bool errorCut;
    } const cases[] = {
        {1000, 1000, true, "end\n", false},
        {4, 4, true, "end\n", false},
        {3, 3, true, "end", true},
        {0, 0, true, "", true},
        {std::size_t{1} << 20, std::size_t{1} << 20, false, "end\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        ChildRequest request = shell(script);
        request.outputLimit = c.limit;
        ChildResult result = runChild(request);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, std::string(c.outputKept, 'o'));
        EXPECT_EQ(result.standardOutputCut, c.outputCut);
        EXPECT_EQ(result.standardError, c.errorKept);
        EXPECT_EQ(result.standardErrorCut, c.errorCut);
    }
}

// Kept by its end, an output holds its last bytes, however much came before: what a
// message shows of a chatty child that failed, in bounded memory.
TEST(ChildProcess, KeepsTheEndOfEachOutputWhenAsked) {
    const std::string script = "head -c 3000000 /dev/zero | tr '\\0' o; echo; seq 1 5; "
                               "echo err-start >&2; head -c 200000 /dev/zero | tr '\\0' e >&2; "
                               "echo err-end >&2";
    const std::string output = std::string(3000000, 'o') + "\n1\n2\n3\n4\n5\n";
    const std::string error = "err-start\n" + std::string(200000, 'e') + "err-end\n";
    auto end = [](const std::string &text, std::size_t limit) {
        return text.substr(text.size() - std::min(limit, text.size()));
    };
    for (const std::size_t limit : {std::size_t{0}, std::size_t{7}, std::size_t{100000},
                                    std::size_t{1} << 20, std::size_t{16} << 20}) {
        SCOPED_TRACE(limit);
        ChildRequest request = shell(script);
        request.outputLimit = limit;
        request.keptOutput = sys::KeptOutput::Last;
        const ChildResult result = runChild(request);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, end(output, limit));
        EXPECT_EQ(result.standardOutputCut, output.size() > limit);
        EXPECT_EQ(result.standardError, end(error, limit));
        EXPECT_EQ(result.standardErrorCut, error.size() > limit);
    }

    // 256 MiB through a 64 KiB end: this process's peak memory grows by far less than
    // the output (when the peak was already higher, the check says nothing).
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    ChildRequest request = shell("head -c 268435456 /dev/zero; echo last");
    request.outputLimit = std::size_t{1} << 16;
    request.keptOutput = sys::KeptOutput::Last;
    const ChildResult result = runChild(request);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(result.standardOutput.size(), std::size_t{1} << 16);
    EXPECT_THAT(result.standardOutput, testing::EndsWith(std::string(4, '\0') + "last\n"));
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32L * 1024) << "KiB";
}

TEST(ChildProcess, BuildsTheChildsEnvironmentApartFromItsOwn) {
    ASSERT_EQ(::setenv("BL_RUNNER_REPLACED", "parent's", 1), 0);
    ChildRequest request;
    request.arguments = {"/usr/bin/env"};

    request.environment = {"ONLY=1", "EMPTY=", "TWICE=first", "TWICE=second"};
    request.inheritEnvironment = false;
    EXPECT_EQ(runChild(request).standardOutput, "ONLY=1\nEMPTY=\nTWICE=first\nTWICE=second\n")
        << "the whole environment, as given";

    request.environment = {"BL_RUNNER_REPLACED=child's", "BL_RUNNER_ADDED=a=b", "TWICE=first",
                           "TWICE=second"};
    request.inheritEnvironment = true;
    const std::string output = runChild(request).standardOutput;
    EXPECT_THAT(output, HasSubstr("\nBL_RUNNER_ADDED=a=b\n"));
    EXPECT_THAT(output, HasSubstr("\nTWICE=second\n"));
    EXPECT_THAT(output, Not(HasSubstr("TWICE=first")));
    EXPECT_THAT(output, Not(HasSubstr("parent's")));
    EXPECT_EQ(output.find("BL_RUNNER_REPLACED="), output.rfind("BL_RUNNER_REPLACED="));
    EXPECT_THAT(output, HasSubstr("BL_RUNNER_REPLACED=child's\n"));
    EXPECT_THAT(output, HasSubstr("PATH=" + std::string(std::getenv("PATH")) + "\n"));
    // This process's environment is as it was.
    EXPECT_STREQ(std::getenv("BL_RUNNER_REPLACED"), "parent's");
    EXPECT_EQ(std::getenv("BL_RUNNER_ADDED"), nullptr);
    ::unsetenv("BL_RUNNER_REPLACED");
}

TEST(ChildProcess, StartsInTheWorkingFolderAsked) {
    TempDir dir;
    ChildRequest request;
    request.arguments = {"/bin/pwd", "-P"};
    request.workingDirectory = dir.str();
    EXPECT_EQ(runChild(request).standardOutput, fs::canonical(dir.path()).string() + "\n");

    request.workingDirectory = dir.str() + "/missing";
    try {
        runChild(request);
        ADD_FAILURE() << "started in a folder that is not there";
    } catch (const ChildProcessError &error) {
        EXPECT_THAT(error.what(), HasSubstr("/bin/pwd cannot be run in " + dir.str() + "/missing"));
        EXPECT_EQ(error.reason(), std::strerror(ENOENT));
    }
}

TEST(ChildProcess, AProgramThatCannotStartIsAnErrorNamingItAndWhy) {
    TempDir dir;
    fs::path plain = dir.write("not-executable", "#!/bin/sh\necho hi\n");
    ::chmod(plain.c_str(), 0644);
    const std::pair<std::string, int> cases[] = {
        {dir.str() + "/missing", ENOENT},
        {plain.string(), EACCES},
        {dir.str(), EACCES},
    };
    // Ignored, so that a start that fails must also put the disposition back.
    ChildSignalSetTo disposition(SIG_IGN, 0);
    const std::size_t before = openDescriptorCount();
    for (const auto &[program, reason] : cases) {
        SCOPED_TRACE(program);
        ChildRequest request;
        request.arguments = {program};
        try {
            runChild(request);
            ADD_FAILURE() << "started";
        } catch (const ChildProcessError &error) {
            EXPECT_EQ(error.program(), program);
            EXPECT_EQ(error.reason(), std::strerror(reason));
            EXPECT_THAT(error.what(), HasSubstr("The tool " + program + " cannot be run"));
        }
        EXPECT_EQ(childSignalNow().sa_handler, SIG_IGN);
    }
    EXPECT_EQ(openDescriptorCount(), before) << "pipes left open after failed starts";
}

// What the child's standard descriptors are. It reads end of file at once from its
// input either way, never this process's input.
TEST(ChildProcess, GivesTheChildTheStandardDescriptorsAsked) {
    // The shell's own descriptors, read before any redirection of its own.
    const std::string script = "cat; in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); "
                               "echo \"$in\" >&2; echo \"$out\" >&2; echo out";
    struct Case {
        ChildInput input;
        ChildOutput output;
        const char *inputIs;
        const char *outputIs;
        const char *outputKept;
    } const cases[] = {
        {ChildInput::NullDevice, ChildOutput::Keep, "/dev/null", "pipe:", "out\n"},
        {ChildInput::ClosedPipe, ChildOutput::Keep, "pipe:", "pipe:", "out\n"},
        {ChildInput::NullDevice, ChildOutput::Discard, "/dev/null", "/dev/null", ""},
    };
    for (const Case &c : cases) {
        ChildRequest request = shell(script);
        request.standardInput = c.input;
        request.standardOutput = c.output;
        ChildResult result = runChild(request);
        EXPECT_FALSE(result.deadlinePassed) << "cat waited for input";
        EXPECT_EQ(result.standardOutput, c.outputKept);
        const std::size_t lineBreak = result.standardError.find('\n');
        ASSERT_NE(lineBreak, std::string::npos) << result.standardError;
        EXPECT_THAT(result.standardError.substr(0, lineBreak), StartsWith(c.inputIs));
        EXPECT_THAT(result.standardError.substr(lineBreak + 1), StartsWith(c.outputIs));
    }
}

// Started with standard descriptors closed, this process's first new descriptors are
// 0 and up, and the pipes for one standard descriptor of the child may land on another:
// each must still end up where it belongs.
TEST(ChildProcess, WorksWhenThisProcessHasNoStandardInputOrOutput) {
    std::fflush(stdout);
    const int savedInput = ::dup(STDIN_FILENO);
    const int savedOutput = ::dup(STDOUT_FILENO);
    ASSERT_GT(savedInput, STDERR_FILENO);
    ASSERT_GT(savedOutput, STDERR_FILENO);
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    ChildRequest allKept = shell("cat; readlink /proc/self/fd/0; echo err >&2");
    allKept.standardInput = ChildInput::ClosedPipe;
    ChildResult kept = runChild(allKept);
    ChildRequest errorOnly = shell("echo err >&2");
    errorOnly.standardOutput = ChildOutput::Discard;
    ChildResult error = runChild(errorOnly);
    ::dup2(savedInput, STDIN_FILENO);
    ::dup2(savedOutput, STDOUT_FILENO);
    ::close(savedInput);
    ::close(savedOutput);

    EXPECT_FALSE(kept.deadlinePassed);
    EXPECT_THAT(kept.standardOutput, StartsWith("pipe:"));
    EXPECT_EQ(kept.standardError, "err\n");
    EXPECT_EQ(error.standardError, "err\n");
}

TEST(RunningChild, ReadsLinesWhileTheChildRunsAndStopsItWhenAsked) {
    RunningChild child(shell("echo first; echo second; printf 'no line break'; exec sleep 30"));
    EXPECT_EQ(child.readLine(20s), "first");
    EXPECT_EQ(child.readLine(20s), "second");
    const Clock::time_point asked = Clock::now();
    EXPECT_EQ(child.readLine(200ms), std::nullopt);
    EXPECT_GE(Clock::now() - asked, 200ms);
    ChildResult result = child.stop();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(result.standardOutput, "no line break");

    RunningChild ended(shell("printf 'last'"));
    EXPECT_EQ(ended.readLine(20s), std::nullopt);
    EXPECT_EQ(ended.wait().standardOutput, "last");
}

TEST(RunningChild, AChildStillRunningIsEndedAndWaitedForWithItsRunner) {
    pid_t pid = 0;
    {
        RunningChild child(shell("exec sleep 30"));
        pid = child.processId();
        ASSERT_GT(pid, 0);
    }
    // Waited for as well: no zombie is left.
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
