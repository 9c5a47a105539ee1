#include "tools/bundle_make/child_process.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace bundle_make {

namespace {

using Clock = std::chrono::steady_clock;

// How long a child asked to end may take: a JVM ending its training run writes its
// cache first, which takes a while on a busy machine.
constexpr std::chrono::seconds kGraceAfterStop(180);

[[noreturn]] void failSystem(const std::string &what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Set when bundle-make is asked to stop (Ctrl-C, SIGTERM, a closed terminal) while a
// child runs: the child is ended, and bundle-make fails as if the child had, so that
// the staging folder is removed on the way out.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

// Catches the stop signals for its lifetime and puts the previous handlers back.
class StopSignals {
  public:
    StopSignals() {
        stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kCount; ++i)
            ::sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < kCount; ++i)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

  private:
    static constexpr std::size_t kCount = 3;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[kCount] {};
};

void closeQuietly(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeChild(const ChildRequest &request, const std::vector<char *> &argv, int out,
                              int err) {
    // A process group of its own, so that what the child starts (a JVM assembling its
    // cache starts another) can be ended with it.
    ::setpgid(0, 0);
    int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
        ::_exit(127);
    if (request.directory && ::chdir(request.directory->c_str()) != 0)
        ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

ChildResult runChild(const ChildRequest &request) {
    std::vector<std::string> args = request.argv;
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        failSystem("cannot make a pipe");
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        failSystem("cannot make a pipe");
    }
    // The environment is set in the parent before fork, so the child needs no
    // allocation; it is put back afterwards.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const auto &[name, value] : request.environment) {
        const char *old = std::getenv(name.c_str());
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    pid_t pid = ::fork();
    if (pid == 0)
        becomeChild(request, argv, outPipe[1], errPipe[1]);
    int forkError = errno;
    for (const auto &[name, value] : saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        errno = forkError;
        failSystem("cannot start " + request.argv.front());
    }

    StopSignals stopSignals;
    ChildResult result;
    int fds[2] = {outPipe[0], errPipe[0]};
    std::string *sinks[2] = {&result.standardOutput, &result.standardError};
    const Clock::time_point started = Clock::now();
    Clock::time_point killAt{};
    bool killPending = false;
    bool stopForwarded = false;
    int status = 0;
    bool ended = false;
    // Reads until the child has ended and its pipes are drained. A grandchild that
    // keeps the pipes open does not hold bundle-make: once the child has ended, what
    // is there is read and the rest left.
    while (true) {
        if (!ended) {
            pid_t reaped = ::waitpid(pid, &status, WNOHANG);
            ended = reaped == pid || (reaped < 0 && errno != EINTR);
        }
        pollfd polled[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        int ready = ::poll(polled, 2, ended ? 0 : 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (ended && ready <= 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i] < 0 || !(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[8192];
            ssize_t got = ::read(fds[i], buffer, sizeof buffer);
            if (got > 0)
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                closeQuietly(fds[i]);
        }
        if (ended && fds[0] < 0 && fds[1] < 0)
            break;
        const Clock::time_point now = Clock::now();
        const bool timeUp = request.stopAfterSeconds &&
                            now - started >= std::chrono::seconds(*request.stopAfterSeconds);
        if (!ended && stopRequested && !stopForwarded) {
            // bundle-make itself is to stop: the child and all it started, soon.
            ::kill(-pid, SIGTERM);
            stopForwarded = result.stoppedByUs = killPending = true;
            killAt = now + std::chrono::seconds(5);
        } else if (!ended && timeUp && !result.stoppedByUs) {
            ::kill(pid, SIGTERM);
            result.stoppedByUs = killPending = true;
            killAt = now + kGraceAfterStop;
        }
        if (!ended && killPending && now >= killAt) {
            ::kill(-pid, SIGKILL);
            killPending = false;
        }
    }
    closeQuietly(fds[0]);
    closeQuietly(fds[1]);
    if (stopRequested)
        throw std::runtime_error("bundle-make was stopped while " + request.argv.front() + " ran.");
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string lastLines(const std::string &text, std::size_t count) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n')
        --end;
    std::size_t start = end;
    for (std::size_t lines = 0; start > 0; --start) {
        if (text[start - 1] == '\n' && ++lines == count)
            break;
    }
    return text.substr(start, end - start);
}

} // namespace bundle_make
