// On Linux, libjli may execute the launcher again (same process id) with the JVM's
// argument vector as argv, after it has set LD_LIBRARY_PATH. That run must not wrap
// the vector a second time: it hands it to JLI_Launch unchanged, on the runtime the
// first run loaded. The first run leaves a note for it just before the call, through
// the platform's re-execution note, which is no environment variable: neither the
// Java application nor anything it starts sees it. The note names the process id, so
// another program that inherits it never takes it for its own, and the argument vector
// handed to JLI_Launch, which libjli executes as the new image's argv: an application
// that executes itself again with arguments of its own makes a launch of its own.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

#include <optional>
#include <string>
#include <vector>

namespace launcher {

// What a re-executed run needs: the library to load again and the application class
// path entry of the call; and the call's argument vector, by which the image libjli
// executed again knows itself.
struct ReexecutionNote {
    long processId = 0;
    std::string library;
    std::optional<std::string> appClassPath;
    std::vector<std::string> arguments;
};

std::string encodeReexecutionNote(const ReexecutionNote &note);
// Absent when the text is not a note of this form.
std::optional<ReexecutionNote> decodeReexecutionNote(const std::string &text);

void markForReexecution(const core::LaunchState &state, platform::Platform &platform);

// When this process is such a re-execution (the note names this process and argv is
// the vector the note records): takes the note, loads the runtime again and calls
// JLI_Launch with argv as it is. Returns JLI_Launch's result, or absent when this is
// an ordinary start (the note, if any, is taken all the same). Throws when the runtime
// cannot be loaded again.
std::optional<int> resumeReexecution(int argc, char **argv, platform::Platform &platform);

} // namespace launcher
