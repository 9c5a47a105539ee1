#include "launcher/reexec.hpp"

#include "core/launch_error.hpp"
#include "launcher/entry.hpp"
#include "launcher/jli_call.hpp"

#include <string>

namespace launcher {

void markForReexecution(const core::LaunchState &state, platform::Platform &platform) {
    // libjli executes the process again only when LD_LIBRARY_PATH is set; otherwise no
    // mark is left for the application to inherit.
    if (!state.dylibPath)
        return;
    bool libraryPathSet = false;
    for (const auto &[name, value] : platform.environment())
        libraryPathSet = libraryPathSet || name == "LD_LIBRARY_PATH";
    if (!libraryPathSet)
        return;
    platform.setEnvironment(kReexecProcessMark, std::to_string(platform.processId()));
    platform.setEnvironment(kReexecLibraryMark, *state.dylibPath);
    if (state.appClassPath)
        platform.setEnvironment(kReexecAppClassPathMark, *state.appClassPath);
    else
        platform.unsetEnvironment(kReexecAppClassPathMark);
}

std::optional<int> resumeReexecution(int argc, char **argv, platform::Platform &platform) {
    std::optional<std::string> pid, library, appClassPath;
    for (const auto &[name, value] : platform.environment()) {
        if (name == kReexecProcessMark)
            pid = value;
        else if (name == kReexecLibraryMark)
            library = value;
        else if (name == kReexecAppClassPathMark)
            appClassPath = value;
    }
    // A re-executed image starts with launchCount 0; a later run of main inside the same
    // image (a runtime calling main again) has reached JLI_Launch already and launches
    // anew.
    if (launchCount != 0 || !pid || !library || *pid != std::to_string(platform.processId()))
        return std::nullopt;
    platform.unsetEnvironment(kReexecProcessMark);
    platform.unsetEnvironment(kReexecLibraryMark);
    platform.unsetEnvironment(kReexecAppClassPathMark);

    void *handle = platform.openLibrary(*library);
    auto entry =
        handle
            ? reinterpret_cast<core::JLILaunchFunction>(platform.findSymbol(handle, "JLI_Launch"))
            : nullptr;
    if (!entry)
        throw core::LaunchError(core::kJavaLaunchError, "The Java runtime library " + *library +
                                                            " could not be loaded again.");
    return callJLILaunch(entry, argc, argv, appClassPath ? appClassPath->c_str() : nullptr);
}

} // namespace launcher
