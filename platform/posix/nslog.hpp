// Log lines in NSLog's form:
//
//     2026-12-31 03:44:59.123 name[pid:tid] message
//
// local time with milliseconds, the executable's base name, the process id and the
// thread id; a line break is added only when the message does not end in one.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace platform::posix {

struct LogStamp {
    std::tm localTime{};
    int milliseconds = 0;
    std::string processName;
    long processId = 0;
    long threadId = 0;
};

std::string formatLogLine(const LogStamp &stamp, std::string_view message);

// The stamp of a line written now by the calling thread.
LogStamp currentLogStamp();

// Writes a whole line to standard error in one write, so that lines of several
// threads or processes sharing the stream do not run into each other.
void writeLogLine(const std::string &line);

} // namespace platform::posix
