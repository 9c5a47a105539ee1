#include "sys/task_runner.hpp"

#include "sys/file_descriptor.hpp"
#include "sys/retry_interrupted.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sys {

namespace {

std::string describe(int error) {
    return std::strerror(error);
}

[[noreturn]] void fail(const std::string &path, const std::string &what, int error) {
    throw std::runtime_error("The tool " + path + " " + what + ": " + describe(error));
}

// Moves a descriptor to a number above the standard three, so that putting the pipes
// in place as 0, 1 and 2 in the child can never overwrite one with another (the
// launcher may have been started with one of its standard descriptors closed).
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

// Both ends close on exec: no other child inherits them, and the tool gets only the
// copies put in place as its standard descriptors.
Pipe makePipe(const std::string &path) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail(path, "cannot be run", errno);
    Pipe pipe{aboveStandardDescriptors(FileDescriptor(fds[0])),
              aboveStandardDescriptors(FileDescriptor(fds[1]))};
    if (!pipe.read.valid() || !pipe.write.valid())
        fail(path, "cannot be run", errno);
    return pipe;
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

    // The tool starts with no signal blocked and every signal at its default action,
    // whatever the launcher itself ignores or blocks.
    int resetSignals() {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        int error = ::posix_spawnattr_setsigmask(&attributes_, &none);
        if (error == 0)
            error = ::posix_spawnattr_setsigdefault(&attributes_, &all);
        if (error == 0)
            error = ::posix_spawnattr_setflags(&attributes_,
                                               POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        return error;
    }
    int redirect(int from, int to) {
        return ::posix_spawn_file_actions_adddup2(&actions_, from, to);
    }

    const posix_spawn_file_actions_t *actions() const { return &actions_; }
    const posix_spawnattr_t *attributes() const { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

pid_t spawn(const std::string &path, const std::vector<std::string> &args, const Pipe &input,
            const Pipe &output, const Pipe &error) {
    SpawnSetup setup;
    int status = setup.resetSignals();
    if (status == 0)
        status = setup.redirect(input.read.get(), STDIN_FILENO);
    if (status == 0)
        status = setup.redirect(output.write.get(), STDOUT_FILENO);
    if (status == 0)
        status = setup.redirect(error.write.get(), STDERR_FILENO);
    if (status != 0)
        fail(path, "cannot be run", status);

    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.push_back(path);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    status = ::posix_spawn(&pid, path.c_str(), setup.actions(), setup.attributes(), argv.data(),
                           environ);
    if (status != 0)
        fail(path, "cannot be run", status);
    return pid;
}

// Reads both outputs to their ends at the same time, so that a tool that fills one
// pipe while the other is being waited on never blocks. Returns 0 or the first read
// error.
int readBoth(FileDescriptor &output, FileDescriptor &error, std::string &outputText,
             std::string &errorText) {
    pollfd watched[2] = {{output.get(), POLLIN, 0}, {error.get(), POLLIN, 0}};
    std::string *texts[2] = {&outputText, &errorText};
    FileDescriptor *ends[2] = {&output, &error};
    int firstError = 0;
    char buffer[65536];
    int open = 2;
    while (open > 0) {
        if (retryInterrupted([&] { return ::poll(watched, 2, -1); }) < 0)
            return errno;
        for (int i = 0; i < 2; ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0)
                continue;
            const ssize_t count =
                retryInterrupted([&] { return ::read(watched[i].fd, buffer, sizeof buffer); });
            if (count > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            // Nothing to read after all: poll is asked again.
            if (count < 0 && errno == EAGAIN)
                continue;
            if (count < 0 && firstError == 0)
                firstError = errno;
            // The end of this output (or an error on it): stop watching it.
            ends[i]->reset();
            watched[i].fd = -1;
            --open;
        }
    }
    return firstError;
}

} // namespace

ProcessResult runProcess(const std::string &path, const std::vector<std::string> &args) {
    Pipe input = makePipe(path);
    Pipe output = makePipe(path);
    Pipe error = makePipe(path);

    pid_t pid = spawn(path, args, input, output, error);

    // Only the child's copies stay open on the child's side; the write end of its
    // input is closed at once, so the tool reads end of file right away.
    input.read.reset();
    input.write.reset();
    output.write.reset();
    error.write.reset();

    ProcessResult result;
    int readError = readBoth(output.read, error.read, result.standardOutput, result.standardError);
    // Should reading have stopped early, the tool must not be left blocked on a full
    // pipe while it is waited for.
    output.read.reset();
    error.read.reset();

    int status = 0;
    if (retryInterrupted([&] { return ::waitpid(pid, &status, 0); }) < 0)
        fail(path, "cannot be waited for", errno);
    if (readError != 0)
        fail(path, "output cannot be read", readError);
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

std::optional<std::string> findExecutable(std::string_view name, std::string_view searchPath) {
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos)
            end = searchPath.size();
        std::string_view folder = searchPath.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;
        std::string candidate(folder);
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> findExecutableOnPath(std::string_view name) {
    if (const char *path = std::getenv("PATH"))
        return findExecutable(name, path);
    std::string defaultPath(::confstr(_CS_PATH, nullptr, 0), '\0');
    if (defaultPath.empty())
        return findExecutable(name, "/bin:/usr/bin");
    ::confstr(_CS_PATH, defaultPath.data(), defaultPath.size());
    defaultPath.pop_back(); // the terminating zero
    return findExecutable(name, defaultPath);
}

} // namespace sys
