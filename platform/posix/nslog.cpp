#include "platform/posix/nslog.hpp"

#include "sys/retry_interrupted.hpp"

#include <cstdio>
#include <limits.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// The executable's base name, from the file the process runs; the name it was
// invoked by when that cannot be read.
std::string processName() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        std::string path(buffer, static_cast<std::size_t>(length));
        std::size_t slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!name.empty())
            return name;
    }
    return program_invocation_short_name;
}

} // namespace

std::string formatLogLine(const LogStamp &stamp, std::string_view message) {
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02d %02d:%02d:%02d.%03d ",
                  stamp.localTime.tm_year + 1900, stamp.localTime.tm_mon + 1,
                  stamp.localTime.tm_mday, stamp.localTime.tm_hour, stamp.localTime.tm_min,
                  stamp.localTime.tm_sec, stamp.milliseconds);
    std::string line = prefix;
    line += stamp.processName;
    line += '[' + std::to_string(stamp.processId) + ':' + std::to_string(stamp.threadId) + "] ";
    line += message;
    if (message.empty() || message.back() != '\n')
        line += '\n';
    return line;
}

LogStamp currentLogStamp() {
    static const std::string name = processName();
    LogStamp stamp;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    ::localtime_r(&now.tv_sec, &stamp.localTime);
    stamp.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    stamp.processName = name;
    stamp.processId = ::getpid();
    stamp.threadId = ::gettid();
    return stamp;
}

void writeLogLine(const std::string &line) {
    const char *data = line.data();
    std::size_t left = line.size();
    // One write puts the line out whole; the loop only finishes a line that a full
    // pipe or a signal cut short.
    while (left > 0) {
        const ssize_t written =
            sys::retryInterrupted([&] { return ::write(STDERR_FILENO, data, left); });
        if (written < 0)
            return; // nowhere to report that standard error is gone
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace platform::posix
