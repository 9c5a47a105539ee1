#include "launcher/reexec.hpp"

#include "core/launch_error.hpp"
#include "launcher/entry.hpp"
#include "launcher/jli_call.hpp"

#include <string>

namespace launcher {

namespace {

// The fields are separated by NUL, which no path or process id holds; the last field
// is "-" without an application class path, "+" followed by it otherwise.
constexpr char kSeparator = '\0';

} // namespace

std::string encodeReexecutionNote(const ReexecutionNote &note) {
    std::string text = std::to_string(note.processId);
    text += kSeparator;
    text += note.library;
    text += kSeparator;
    text += note.appClassPath ? "+" + *note.appClassPath : std::string("-");
    return text;
}

std::optional<ReexecutionNote> decodeReexecutionNote(const std::string &text) {
    const std::size_t first = text.find(kSeparator);
    const std::size_t second =
        first == std::string::npos ? std::string::npos : text.find(kSeparator, first + 1);
    if (second == std::string::npos || first == 0)
        return std::nullopt;
    ReexecutionNote note;
    const std::string pid = text.substr(0, first);
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 18)
        return std::nullopt;
    note.processId = std::stol(pid);
    note.library = text.substr(first + 1, second - first - 1);
    const std::string last = text.substr(second + 1);
    if (last == "-")
        return note;
    if (last.empty() || last[0] != '+')
        return std::nullopt;
    note.appClassPath = last.substr(1);
    return note;
}

void markForReexecution(const core::LaunchState &state, platform::Platform &platform) {
    // libjli executes the process again only when LD_LIBRARY_PATH is set; otherwise no
    // note is left.
    if (!state.dylibPath)
        return;
    bool libraryPathSet = false;
    for (const auto &[name, value] : platform.environment())
        libraryPathSet = libraryPathSet || name == "LD_LIBRARY_PATH";
    if (!libraryPathSet)
        return;
    platform.leaveReexecutionNote(encodeReexecutionNote({.processId = platform.processId(),
                                                         .library = *state.dylibPath,
                                                         .appClassPath = state.appClassPath}));
}

std::optional<int> resumeReexecution(int argc, char **argv, platform::Platform &platform) {
    // A re-executed image starts with launchCount 0; a later run of main inside the same
    // image (a runtime calling main again) has reached JLI_Launch already and launches
    // anew, leaving the note where it is.
    if (launchCount != 0)
        return std::nullopt;
    // Taken in every case, so that a note inherited from another process goes no further.
    const std::optional<std::string> text = platform.takeReexecutionNote();
    const std::optional<ReexecutionNote> note = text ? decodeReexecutionNote(*text) : std::nullopt;
    if (!note || note->processId != platform.processId())
        return std::nullopt;

    void *handle = platform.openLibrary(note->library);
    auto entry =
        handle
            ? reinterpret_cast<core::JLILaunchFunction>(platform.findSymbol(handle, "JLI_Launch"))
            : nullptr;
    if (!entry)
        throw core::LaunchError(core::kJavaLaunchError, "The Java runtime library " +
                                                            note->library +
                                                            " could not be loaded again.");
    return callJLILaunch(entry, argc, argv,
                         note->appClassPath ? note->appClassPath->c_str() : nullptr);
}

} // namespace launcher
