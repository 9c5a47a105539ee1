#include "launcher/reexec.hpp"

#include "core/launch_error.hpp"
#include "launcher/entry.hpp"
#include "launcher/jli_call.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace launcher {

namespace {

// The fields are separated by NUL, which no path, process id or argument holds: the
// process id, the library, "-" without an application class path or "+" followed by
// it, the number of arguments, then each argument.
constexpr char kSeparator = '\0';

bool isDecimal(const std::string &text) {
    return !text.empty() && text.size() <= 18 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::string encodeReexecutionNote(const ReexecutionNote &note) {
    std::string text = std::to_string(note.processId);
    text += kSeparator;
    text += note.library;
    text += kSeparator;
    text += note.appClassPath ? "+" + *note.appClassPath : std::string("-");
    text += kSeparator;
    text += std::to_string(note.arguments.size());
    for (const std::string &argument : note.arguments) {
        text += kSeparator;
        text += argument;
    }
    return text;
}

std::optional<ReexecutionNote> decodeReexecutionNote(const std::string &text) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(kSeparator, start);
        fields.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (fields.size() < 4 || !isDecimal(fields[0]) || !isDecimal(fields[3]) ||
        std::stoull(fields[3]) != fields.size() - 4)
        return std::nullopt;
    ReexecutionNote note;
    note.processId = std::stol(fields[0]);
    note.library = fields[1];
    if (fields[2].empty() || (fields[2] != "-" && fields[2][0] != '+'))
        return std::nullopt;
    if (fields[2] != "-")
        note.appClassPath = fields[2].substr(1);
    note.arguments.assign(fields.begin() + 4, fields.end());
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
    std::vector<std::string> arguments;
    for (int i = 0; i < state.argumentCount(); ++i)
        arguments.emplace_back(state.argumentVector[static_cast<std::size_t>(i)]);
    platform.leaveReexecutionNote(encodeReexecutionNote({.processId = platform.processId(),
                                                         .library = *state.dylibPath,
                                                         .appClassPath = state.appClassPath,
                                                         .arguments = std::move(arguments)}));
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
    if (!note || note->processId != platform.processId() ||
        !std::equal(note->arguments.begin(), note->arguments.end(), argv, argv + argc))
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
