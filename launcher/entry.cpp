#include "launcher/entry.hpp"

#include "launcher/launch.hpp"
#include "launcher/reexec.hpp"

#include <exception>
#include <string>

namespace launcher {

int launchCount = 0;
int progargc = 0;
char **progargv = nullptr;

int runMain(int argc, char **argv, platform::Platform &platform) {
    platform::AutoreleasePool pool(platform);

    int status = 0;
    try {
        if (resumeReexecution(argc, argv, platform))
            return 0;

        // A later run of main in the same process (after JLI_Launch was reached) keeps
        // the program arguments of the first run.
        if (argc > 1 && launchCount == 0) {
            progargc = argc - 1;
            progargv = argv + 1;
        }
        launch(argv[0], progargc, progargv, platform); // its result is not the exit status
    } catch (const std::exception &failure) {
        // LaunchError's what() is its reason; any other failure of the platform shows
        // its own text. A later run of main may be on a runtime's own thread, and the
        // alert belongs on the main thread.
        const std::string reason = failure.what();
        platform.runOnMainThread([&] { platform.showCriticalAlert(reason); });
        status = 1;
    }
    return status;
}

} // namespace launcher
