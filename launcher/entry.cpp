#include "launcher/entry.hpp"

#include "launcher/launch.hpp"
#include "launcher/reexec.hpp"

#include <exception>
#include <string>

namespace launcher {

namespace {
const char *const kUnexpectedFailure =
    "The application could not be launched because of an unexpected failure.";
} // namespace

int launchCount = 0;
int progargc = 0;
char **progargv = nullptr;

int runMain(int argc, char **argv, platform::Platform &platform) {
    platform::AutoreleasePool pool(platform);

    int status = 0;
    try {
        if (auto resumed = resumeReexecution(argc, argv, platform))
            return *resumed;

        // A later run of main in the same process (after JLI_Launch was reached) keeps
        // the program arguments of the first run.
        if (argc > 1 && launchCount == 0) {
            progargc = argc - 1;
            progargv = argv + 1;
        }
        // JLI_Launch's result, as the java command ends with it (1 when main throws).
        status = launch(argv[0], progargc, progargv, platform);
    } catch (const std::exception &failure) {
        // LaunchError's what() is its reason; any other failure of the platform shows
        // its own text. A later run of main may be on a runtime's own thread, and the
        // alert belongs on the main thread.
        const std::string reason = failure.what();
        platform.runOnMainThread([&] { platform.showCriticalAlert(reason); });
        status = 1;
    } catch (...) {
        // The platform's own kind of exception (an NSException a Foundation call
        // raised) shows its reason; anything else that is no exception of ours (a
        // library's own type, say) is an unexpected failure. Either way the alert, on
        // the main thread as above, and status 1, never std::terminate.
        const std::string reason =
            platform.foreignExceptionReason(std::current_exception()).value_or(kUnexpectedFailure);
        platform.runOnMainThread([&] { platform.showCriticalAlert(reason); });
        status = 1;
    }
    return status;
}

} // namespace launcher
