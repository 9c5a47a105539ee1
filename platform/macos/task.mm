// Running a tool (NSTask with NSPipe).
#include "platform/macos/macos_platform.hpp"
#include "platform/macos/value_conversion.hpp"
#include "sys/retry_interrupted.hpp"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

#ifdef GNUSTEP
#include "platform/macos/gnustep_declarations.h"
#endif

namespace platform::macos {

namespace {

// The task, its pipes and their file handles are let go when runTask returns, however
// it returns, so that no descriptor stays open while the launch goes on.
class LocalPool {
  public:
    LocalPool() : pool_([[NSAutoreleasePool alloc] init]) {}
    ~LocalPool() { [pool_ drain]; }
    LocalPool(const LocalPool &) = delete;
    LocalPool &operator=(const LocalPool &) = delete;

  private:
    NSAutoreleasePool *pool_;
};

// NSTask reports a tool it cannot start with an error, and a task it cannot set up
// with an NSException; the probes expect a C++ exception they can log and pass over.
void launchTask(NSTask *task, const std::string &path) {
    bool launched = false;
    std::string reason;
    @try {
        NSError *error = nil;
        launched = [task launchAndReturnError:&error];
        if (!launched)
            reason = describeError(error);
    } @catch (NSException *exception) {
        reason = toString([exception reason]);
    }
    if (!launched)
        throw std::runtime_error("The tool " + path + " could not be started: " + reason);
}

// The tool's input is a fresh pipe with nothing in it: closed at once, it reads as
// empty. Only the end of the pipe matters, not how closing it went.
void closeInput(NSPipe *input) {
    NSFileHandle *writing = [input fileHandleForWriting];
    if (@available(macOS 10.15, *))
        [writing closeAndReturnError:NULL];
    else
        [writing closeFile];
}

// Reads both outputs to their ends together while the tool runs. Reading one to its
// end before the other would stall as soon as the tool fills the pipe of the other.
void readBothToEnd(NSPipe *output, NSPipe *errors, NSMutableData *outputData,
                   NSMutableData *errorData, const std::string &path) {
    pollfd ends[2] = {{[[output fileHandleForReading] fileDescriptor], POLLIN, 0},
                      {[[errors fileHandleForReading] fileDescriptor], POLLIN, 0}};
    NSMutableData *sinks[2] = {outputData, errorData};
    int openEnds = 2;
    char buffer[65536];
    while (openEnds > 0) {
        if (sys::retryInterrupted([&] { return ::poll(ends, 2, -1); }) < 0) {
            throw std::runtime_error("The output of " + path +
                                     " could not be read: " + std::strerror(errno));
        }
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0)
                continue;
            const ssize_t count =
                sys::retryInterrupted([&] { return ::read(ends[i].fd, buffer, sizeof buffer); });
            if (count > 0) {
                [sinks[i] appendBytes:buffer length:static_cast<NSUInteger>(count)];
            } else if (count == 0) {
                ends[i].fd = -1; // its end: poll passes over it from now on
                --openEnds;
            } else if (errno != EAGAIN) { // EAGAIN: nothing to read after all
                throw std::runtime_error("The output of " + path +
                                         " could not be read: " + std::strerror(errno));
            }
        }
    }
}

std::optional<std::string> decodeUtf8(NSData *data) {
    NSString *text = [[[NSString alloc] initWithData:data
                                            encoding:NSUTF8StringEncoding] autorelease];
    return toOptionalString(text);
}

} // namespace

TaskOutput MacosPlatform::runTask(const std::string &path, const std::vector<std::string> &args) {
    LocalPool pool;
    NSTask *task = [[[NSTask alloc] init] autorelease];
    NSPipe *input = [NSPipe pipe];
    NSPipe *output = [NSPipe pipe];
    NSPipe *errors = [NSPipe pipe];
    [task setExecutableURL:[NSURL fileURLWithPath:toNSString(path)]];
    [task setArguments:toNSArray(args)];
    [task setStandardInput:input];
    [task setStandardOutput:output];
    [task setStandardError:errors];
    launchTask(task, path);
    // NSTask has closed the child's ends of all three pipes here.
    closeInput(input);

    NSMutableData *outputData = [NSMutableData data];
    NSMutableData *errorData = [NSMutableData data];
    readBothToEnd(output, errors, outputData, errorData, path);
    [task waitUntilExit]; // the exit status is not looked at: only the outputs count
    return TaskOutput{decodeUtf8(outputData), decodeUtf8(errorData)};
}

} // namespace platform::macos
