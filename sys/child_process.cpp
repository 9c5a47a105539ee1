#include "sys/child_process.hpp"

#include "sys/file_descriptor.hpp"
#include "sys/retry_interrupted.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace sys {

namespace {

using Clock = std::chrono::steady_clock;

// How often the runner looks whether the child has ended while its outputs are still
// open: the child may have left a process of its own holding them (a server started
// in the background), and that must not keep the runner waiting once the child has
// ended. Also how often stopWhen is asked.
constexpr std::chrono::milliseconds kLookAgain(50);

// What is still read from an output once the child has ended. What the child wrote
// is in the pipe by then; whatever else holds the pipe open may write on for ever.
constexpr std::size_t kReadAfterEnd = std::size_t{1} << 20;

// The least an output kept by its end drops of its start at a time.
constexpr std::size_t kDropBatch = std::size_t{1} << 16;

std::string describe(int error) {
    return std::strerror(error);
}

// SIGCHLD at its default action for as long as a child of the runner lives. A process
// started with SIGCHLD ignored (or with SA_NOCLDWAIT set) has its children reaped by
// the kernel the moment they end: waitpid then fails with ECHILD and the exit status
// is gone. The disposition belongs to the whole process, so the first runner that
// needs the change makes it and the last one puts back what was there before.
class DefaultChildSignal {
  public:
    DefaultChildSignal() {
        Shared &shared = state();
        std::lock_guard lock(shared.mutex);
        if (shared.users++ > 0)
            return;
        shared.changed = false;
        struct sigaction current {};
        if (::sigaction(SIGCHLD, nullptr, &current) != 0)
            return;
        const bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
        if (!ignored && !(current.sa_flags & SA_NOCLDWAIT))
            return;
        struct sigaction waitable = current;
        if (ignored)
            waitable.sa_handler = SIG_DFL;
        waitable.sa_flags &= ~SA_NOCLDWAIT;
        shared.saved = current;
        shared.changed = ::sigaction(SIGCHLD, &waitable, nullptr) == 0;
    }
    ~DefaultChildSignal() {
        Shared &shared = state();
        std::lock_guard lock(shared.mutex);
        if (--shared.users == 0 && shared.changed)
            ::sigaction(SIGCHLD, &shared.saved, nullptr);
    }
    DefaultChildSignal(const DefaultChildSignal &) = delete;
    DefaultChildSignal &operator=(const DefaultChildSignal &) = delete;

  private:
    struct Shared {
        std::mutex mutex;
        int users = 0;
        bool changed = false;
        struct sigaction saved {};
    };
    static Shared &state() {
        static Shared shared;
        return shared;
    }
};

// Moves a descriptor to a number above the standard three, so that putting the pipes
// in place as 0, 1 and 2 in the child can never overwrite one with another (this
// process may have been started with one of its standard descriptors closed).
FileDescriptor aboveStandardDescriptors(FileDescriptor fd) {
    if (fd.get() > STDERR_FILENO)
        return fd;
    int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0)
        return FileDescriptor();
    return FileDescriptor(moved);
}

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

// Both ends close on exec: no other child inherits them, and this child gets only the
// copies put in place as its standard descriptors.
int makePipe(Pipe &pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    pipe.read = aboveStandardDescriptors(FileDescriptor(fds[0]));
    pipe.write = aboveStandardDescriptors(FileDescriptor(fds[1]));
    if (!pipe.read.valid() || !pipe.write.valid())
        return errno;
    return 0;
}

class SpawnSetup {
  public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // The child starts with no signal blocked and every signal at its default action,
    // whatever this process ignores or blocks; in a process group of its own when asked.
    int resetSignals(bool ownProcessGroup) {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        int error = ::posix_spawnattr_setsigmask(&attributes_, &none);
        if (error == 0)
            error = ::posix_spawnattr_setsigdefault(&attributes_, &all);
        if (error == 0 && ownProcessGroup) {
            flags |= POSIX_SPAWN_SETPGROUP;
            error = ::posix_spawnattr_setpgroup(&attributes_, 0);
        }
        if (error == 0)
            error = ::posix_spawnattr_setflags(&attributes_, static_cast<short>(flags));
        return error;
    }
    int redirect(int from, int to) {
        return ::posix_spawn_file_actions_adddup2(&actions_, from, to);
    }
    int openNullDevice(int to, int mode) {
        return ::posix_spawn_file_actions_addopen(&actions_, to, "/dev/null", mode, 0);
    }
    int changeDirectory(const std::string &folder) {
        return ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
    }

    const posix_spawn_file_actions_t *actions() const { return &actions_; }
    const posix_spawnattr_t *attributes() const { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

std::string_view nameOf(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

// The child's environment: the request's entries, over this process's own when it
// asks for that. Pointers into `request` and `environ`, which outlive the spawn.
std::vector<char *> childEnvironment(const ChildRequest &request) {
    std::vector<char *> entries;
    const std::vector<std::string> &given = request.environment;
    auto entryOf = [](const std::string &text) { return const_cast<char *>(text.c_str()); };
    if (!request.inheritEnvironment) {
        for (const std::string &entry : given)
            entries.push_back(entryOf(entry));
        entries.push_back(nullptr);
        return entries;
    }
    // Of two entries the request gives for one name, the later counts.
    std::unordered_map<std::string_view, std::size_t> givenAt;
    for (std::size_t i = 0; i < given.size(); ++i)
        givenAt[nameOf(given[i])] = i;
    std::vector<bool> placed(given.size(), false);
    for (char **entry = environ; entry && *entry; ++entry) {
        auto found = givenAt.find(nameOf(*entry));
        if (found == givenAt.end()) {
            entries.push_back(*entry);
        } else if (!placed[found->second]) {
            entries.push_back(entryOf(given[found->second]));
            placed[found->second] = true;
        }
    }
    for (std::size_t i = 0; i < given.size(); ++i)
        if (!placed[i] && givenAt[nameOf(given[i])] == i)
            entries.push_back(entryOf(given[i]));
    entries.push_back(nullptr);
    return entries;
}

} // namespace

ChildProcessError::ChildProcessError(const std::string &program, const std::string &what,
                                     const std::string &reason)
    : std::runtime_error("The tool " + program + " " + what + ": " + reason), program_(program),
      reason_(reason) {}

class RunningChild::State {
  public:
    explicit State(ChildRequest request) : request_(std::move(request)) {
        if (request_.arguments.empty())
            throw std::invalid_argument("A child process needs at least its argv[0]");
        program_ = request_.executable.value_or(request_.arguments.front());
        start();
    }
    ~State() {
        // Left by an error: ended at once, so that no child outlives its runner.
        if (pid_ > 0 && !reaped_) {
            ::kill(target(), SIGKILL);
            int status = 0;
            retryInterrupted([&] { return ::waitpid(pid_, &status, 0); });
        }
    }
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    pid_t processId() const { return pid_; }
    bool ended() const { return reaped_; }
    bool reading(int stream) const { return ends_[stream].valid(); }
    std::string &kept(int stream) {
        return stream == 0 ? result_.standardOutput : result_.standardError;
    }
    ChildResult take() { return std::move(result_); }

    // One turn of the runner: reads what has arrived by `until` at the latest, ends
    // the child when its time has come, and waits for it once it has ended.
    void advance(Clock::time_point until) {
        if (reaped_ || reapIfEnded())
            return;
        const Clock::time_point now = Clock::now();
        actOnTime(now);
        const bool anyOpen = reading(0) || reading(1);
        const bool timed = pendingDeadline() || killAt_ || request_.stopWhen;
        if (!anyOpen && !timed && until == Clock::time_point::max()) {
            int status = 0;
            if (retryInterrupted([&] { return ::waitpid(pid_, &status, 0); }) < 0)
                lost(errno);
            finish(status);
            return;
        }
        Clock::time_point wake = std::min(until, now + kLookAgain);
        if (!anyOpen) {
            // The outputs are closed and the child has yet to end, which it usually
            // does a moment later: look soon, then less and less often.
            wake = std::min(wake, now + idle_);
            idle_ = std::min(idle_ * 2, kLookAgain);
        }
        if (pendingDeadline())
            wake = std::min(wake, started_ + *request_.deadline);
        if (killAt_)
            wake = std::min(wake, *killAt_);
        const auto timeout = std::max<long long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());

        pollfd watched[2];
        int streams[2];
        nfds_t count = 0;
        for (int stream = 0; stream < 2; ++stream) {
            if (reading(stream)) {
                watched[count] = {ends_[stream].get(), POLLIN, 0};
                streams[count++] = stream;
            }
        }
        if (::poll(watched, count, static_cast<int>(timeout)) < 0) {
            if (errno == EINTR)
                return;
            fail("output cannot be read", errno);
        }
        for (nfds_t i = 0; i < count; ++i)
            if (watched[i].revents != 0)
                readOnce(streams[i]);
    }

    // Asks the child to end now: SIGTERM to the child and what it started, SIGKILL
    // after the grace period.
    void stopNow() {
        if (reaped_ || result_.stopped)
            return;
        const Clock::time_point now = Clock::now();
        ::kill(target(), SIGTERM);
        result_.stopped = true;
        killNoLaterThan(now + request_.graceAfterStop);
    }

  private:
    [[noreturn]] void fail(const std::string &what, int error) {
        throw ChildProcessError(program_, what, describe(error));
    }
    // The child is no longer ours to wait for: never signalled again, since its
    // process id may be given to another process.
    [[noreturn]] void lost(int error) {
        reaped_ = true;
        childSignal_.reset();
        fail("cannot be waited for", error);
    }

    pid_t target() const { return request_.ownProcessGroup ? -pid_ : pid_; }
    bool pendingDeadline() const { return request_.deadline && !result_.deadlinePassed; }
    void killNoLaterThan(Clock::time_point at) {
        if (!killAt_ || at < *killAt_)
            killAt_ = at;
    }

    void start() {
        childSignal_.emplace();
        Pipe input;
        Pipe outputs[2];
        SpawnSetup setup;
        int error = setup.resetSignals(request_.ownProcessGroup);
        if (error == 0 && request_.standardInput == ChildInput::ClosedPipe) {
            error = makePipe(input);
            if (error == 0)
                error = setup.redirect(input.read.get(), STDIN_FILENO);
        } else if (error == 0) {
            error = setup.openNullDevice(STDIN_FILENO, O_RDONLY);
        }
        const ChildOutput wanted[2] = {request_.standardOutput, request_.standardError};
        for (int stream = 0; stream < 2 && error == 0; ++stream) {
            const int fd = stream == 0 ? STDOUT_FILENO : STDERR_FILENO;
            if (wanted[stream] == ChildOutput::Discard) {
                error = setup.openNullDevice(fd, O_WRONLY);
                continue;
            }
            error = makePipe(outputs[stream]);
            if (error == 0)
                error = setup.redirect(outputs[stream].write.get(), fd);
        }
        if (error == 0 && request_.workingDirectory)
            error = setup.changeDirectory(*request_.workingDirectory);
        if (error != 0)
            fail("cannot be run", error);

        std::vector<char *> argv;
        for (const std::string &argument : request_.arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp = childEnvironment(request_);
        pid_t pid = -1;
        error = ::posix_spawn(&pid, program_.c_str(), setup.actions(), setup.attributes(),
                              argv.data(), envp.data());
        if (error != 0)
            fail(request_.workingDirectory ? "cannot be run in " + *request_.workingDirectory
                                           : std::string("cannot be run"),
                 error);
        pid_ = pid;
        started_ = Clock::now();
        // Only the child's copies stay open on its side; the other end of its input is
        // closed with `input`, so that the child reads end of file at once.
        for (int stream = 0; stream < 2; ++stream)
            ends_[stream] = std::move(outputs[stream].read);
    }

    bool reapIfEnded() {
        int status = 0;
        const pid_t reaped = retryInterrupted([&] { return ::waitpid(pid_, &status, WNOHANG); });
        if (reaped < 0)
            lost(errno);
        if (reaped == 0)
            return false;
        finish(status);
        return true;
    }

    void finish(int status) {
        reaped_ = true;
        childSignal_.reset();
        for (int stream = 0; stream < 2; ++stream) {
            readRemaining(stream);
            if (request_.keptOutput == KeptOutput::Last)
                keepLast(stream);
        }
        if (WIFEXITED(status))
            result_.exitStatus = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result_.signal = WTERMSIG(status);
        if (readError_ != 0)
            fail("output cannot be read", readError_);
    }

    void actOnTime(Clock::time_point now) {
        if (pendingDeadline() && now - started_ >= *request_.deadline) {
            // The child alone: a JVM asked to end writes what it must, and may start
            // and wait for a process of its own to do so.
            ::kill(pid_, SIGTERM);
            result_.deadlinePassed = true;
            killNoLaterThan(now + request_.graceAfterDeadline);
        }
        if (request_.stopWhen && !result_.stopped && request_.stopWhen())
            stopNow();
        if (killAt_ && now >= *killAt_) {
            ::kill(target(), SIGKILL);
            killAt_.reset();
        }
    }

    bool &cut(int stream) {
        return stream == 0 ? result_.standardOutputCut : result_.standardErrorCut;
    }

    void keep(int stream, const char *bytes, std::size_t count) {
        std::string &text = kept(stream);
        const std::size_t limit = request_.outputLimit;
        if (request_.keptOutput == KeptOutput::Last) {
            text.append(bytes, count);
            // The start is dropped in batches at least as large as what is kept, so
            // that each byte is moved at most once however long the output.
            if (text.size() - std::min(limit, text.size()) >= std::max(limit, kDropBatch))
                keepLast(stream);
            return;
        }
        const std::size_t room = limit - std::min(limit, text.size());
        text.append(bytes, std::min(count, room));
        if (count > room)
            cut(stream) = true;
    }

    // Drops all but the last outputLimit bytes of an output kept by its end.
    void keepLast(int stream) {
        std::string &text = kept(stream);
        if (text.size() <= request_.outputLimit)
            return;
        text.erase(0, text.size() - request_.outputLimit);
        cut(stream) = true;
    }

    // Reads once from an output poll found ready: the bytes read, 0 when there were
    // none (the output is closed once it has ended).
    std::size_t readOnce(int stream) {
        char buffer[65536];
        const ssize_t count =
            retryInterrupted([&] { return ::read(ends_[stream].get(), buffer, sizeof buffer); });
        if (count > 0) {
            keep(stream, buffer, static_cast<std::size_t>(count));
            return static_cast<std::size_t>(count);
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        if (count < 0 && readError_ == 0)
            readError_ = errno;
        ends_[stream].reset();
        return 0;
    }

    // What is in an output once the child has ended; the output is then closed,
    // whoever else still holds it open.
    void readRemaining(int stream) {
        if (!reading(stream))
            return;
        const int flags = ::fcntl(ends_[stream].get(), F_GETFL);
        if (flags >= 0 && ::fcntl(ends_[stream].get(), F_SETFL, flags | O_NONBLOCK) == 0) {
            std::size_t read = 0;
            for (std::size_t count = 1; count > 0 && read < kReadAfterEnd && reading(stream);
                 read += count)
                count = readOnce(stream);
        }
        ends_[stream].reset();
    }

    ChildRequest request_;
    std::string program_;
    std::optional<DefaultChildSignal> childSignal_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    FileDescriptor ends_[2];
    int readError_ = 0;
    Clock::time_point started_;
    std::optional<Clock::time_point> killAt_;
    std::chrono::milliseconds idle_{1};
    ChildResult result_;
};

RunningChild::RunningChild(ChildRequest request)
    : state_(std::make_unique<State>(std::move(request))) {}

RunningChild::~RunningChild() {
    if (!state_->ended()) {
        try {
            stop();
        } catch (const std::exception &) {
            // The state's own end makes sure of the child.
        }
    }
}

pid_t RunningChild::processId() const {
    return state_->processId();
}

std::optional<std::string> RunningChild::readLine(std::chrono::milliseconds timeout) {
    const Clock::time_point until = Clock::now() + timeout;
    for (;;) {
        std::string &output = state_->kept(0);
        const std::size_t end = output.find('\n');
        if (end != std::string::npos) {
            std::string line = output.substr(0, end);
            output.erase(0, end + 1);
            return line;
        }
        if (state_->ended() || !state_->reading(0) || Clock::now() >= until)
            return std::nullopt;
        state_->advance(until);
    }
}

ChildResult RunningChild::wait() {
    while (!state_->ended())
        state_->advance(Clock::time_point::max());
    return state_->take();
}

ChildResult RunningChild::stop() {
    state_->stopNow();
    return wait();
}

ChildResult runChild(const ChildRequest &request) {
    return RunningChild(request).wait();
}

} // namespace sys
