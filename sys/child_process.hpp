// Running a program as a child process: the one place that starts children and waits
// for them. The child gets the standard descriptors the request names and nothing
// else of ours, every signal at its default action and none blocked; both of its
// outputs are read together while it runs; and it is waited for whatever SIGCHLD
// disposition this process was started with (with SIGCHLD ignored the kernel would
// reap the child by itself and its exit status would be lost).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sys {

enum class ChildInput {
    NullDevice, // /dev/null
    ClosedPipe, // a fresh pipe whose other end is closed at once: end of file at once
};

enum class ChildOutput {
    Keep,    // a pipe the runner reads; what arrives is in the result
    Discard, // /dev/null
};

// Which bytes of an output are kept once it passes the request's outputLimit.
enum class KeptOutput {
    First, // its start; what comes after is read and dropped
    Last,  // its end, for a message that shows how the child ended: what came
           // before is dropped as more arrives, so that no more than about twice
           // the limit is held at any time
};

struct ChildRequest {
    // The argument vector; arguments[0] is the program's path, never looked up on PATH.
    std::vector<std::string> arguments;
    // The file run when it is not arguments[0] (a program started under another name).
    std::optional<std::string> executable;
    // "NAME=value" entries set over this process's environment (an entry takes the
    // place of the variable of its name) or, without inheritEnvironment, the child's
    // whole environment. Either way the child's environment is built apart: this
    // process's own is never changed.
    std::vector<std::string> environment;
    bool inheritEnvironment = true;
    std::optional<std::string> workingDirectory;
    ChildInput standardInput = ChildInput::NullDevice;
    ChildOutput standardOutput = ChildOutput::Keep;
    ChildOutput standardError = ChildOutput::Keep;
    // The most bytes kept of each output; the rest is read and dropped, so the child
    // never blocks on a full pipe.
    std::size_t outputLimit = std::numeric_limits<std::size_t>::max();
    KeptOutput keptOutput = KeptOutput::First;
    // A process group of its own, so that what the child starts ends with it when it
    // is made to end; a terminal's Ctrl-C then reaches only this process.
    bool ownProcessGroup = false;
    // How long the child may run. Then it is asked to end with SIGTERM, sent to the
    // child alone so that it can end what it started in its own order, and after
    // graceAfterDeadline made to with SIGKILL, sent to its group when it has one.
    std::optional<std::chrono::milliseconds> deadline;
    std::chrono::milliseconds graceAfterDeadline = std::chrono::seconds(5);
    // Asked while the child runs, never more than 50 ms apart. Once it answers true
    // the child is asked to end with SIGTERM (to its group when it has one) and made
    // to with SIGKILL after graceAfterStop.
    std::function<bool()> stopWhen;
    std::chrono::milliseconds graceAfterStop = std::chrono::seconds(5);
};

struct ChildResult {
    std::optional<int> exitStatus; // when the child exited
    std::optional<int> signal;     // the signal that ended it otherwise
    bool deadlinePassed = false;   // it was asked to end at its deadline
    bool stopped = false;          // it was asked to end by stopWhen or stop()
    std::string standardOutput;
    std::string standardError;
    bool standardOutputCut = false; // more arrived than outputLimit
    bool standardErrorCut = false;
};

// The program cannot be started, waited for or read from. what() reads "The tool
// <program> <what>: <reason>".
class ChildProcessError : public std::runtime_error {
  public:
    ChildProcessError(const std::string &program, const std::string &what,
                      const std::string &reason);
    const std::string &program() const { return program_; }
    const std::string &reason() const { return reason_; }

  private:
    std::string program_;
    std::string reason_;
};

// A child that has been started. Until wait() or stop() has returned it is running or
// not yet waited for; a child still running when the object goes is stopped and
// waited for. Both outputs are read only inside readLine(), wait() and stop(), and
// the result is handed out once.
class RunningChild {
  public:
    // Starts the child. Throws ChildProcessError when it cannot be started.
    explicit RunningChild(ChildRequest request);
    ~RunningChild();
    RunningChild(const RunningChild &) = delete;
    RunningChild &operator=(const RunningChild &) = delete;

    pid_t processId() const;
    // Reads until standard output holds a whole line, and takes that line (without
    // its line break) out of what is kept; absent when the output or the child ended,
    // or `timeout` passed, before one came.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads both outputs until the child has ended, and waits for it. Throws
    // ChildProcessError when it cannot be waited for or its output cannot be read.
    ChildResult wait();
    // Asks the child to end now, as stopWhen would, and waits for it.
    ChildResult stop();

  private:
    class State;
    std::unique_ptr<State> state_;
};

// Starts the child and waits for it: RunningChild(request).wait().
ChildResult runChild(const ChildRequest &request);

} // namespace sys
