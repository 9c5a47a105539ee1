// bundle-make: makes an application bundle around the launcher from jars, in one
// command. See usageText() for the options.
#include "tools/bundle_make/bundle_archive.hpp"
#include "tools/bundle_make/bundle_plan.hpp"
#include "tools/bundle_make/bundle_writer.hpp"
#include "tools/bundle_make/input_checks.hpp"
#include "tools/bundle_make/launcher_source.hpp"
#include "tools/bundle_make/make_options.hpp"
#include "tools/bundle_make/messages.hpp"
#include "tools/bundle_make/stop_request.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <chrono>
#include <csignal>
#include <iostream>

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << bundle_make::usageText();
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    try {
        bundle_make::MakeOptions options = bundle_make::parseCommandLine(args);
        if (options.help) {
            std::cout << bundle_make::usageText();
            return 0;
        }
        if (options.showVersion) {
            std::cout << "bundle-make " BL_VERSION "\n";
            return 0;
        }
        bundle_make::setVerbosity(options.quiet     ? bundle_make::Verbosity::Quiet
                                  : options.verbose ? bundle_make::Verbosity::Verbose
                                                    : bundle_make::Verbosity::Normal);
        bundle_make::BundlePlan plan =
            bundle_make::planBundle(options, bundle_make::defaultLauncher());
        for (const std::string &warning : plan.warnings)
            bundle_make::warn(warning);
        if (auto problem = bundle_make::preferencesReachProblem(*options.identifier))
            bundle_make::warn(*problem);
        bundle_make::writeBundle(plan);
        for (const bundle_make::PlannedArchive &archive : plan.archives) {
            bundle_make::progress("writing the archive " + archive.path.string());
            try {
                bundle_make::writeArchive(plan.output, plan.output.filename().string(),
                                          archive.path, archive.format);
            } catch (const bundle_make::Stopped &) {
                throw;
            } catch (const std::exception &failure) {
                std::cerr << "bundle-make: " << plan.output.string()
                          << " was made, but the archive " << archive.path.string()
                          << " could not be written: " << failure.what() << "\n";
                return 1;
            }
        }
        bundle_make::reportElapsed(std::chrono::steady_clock::now() - started);
        std::cout << "Made " << plan.output.string() << "\n";
        for (const bundle_make::PlannedArchive &archive : plan.archives)
            std::cout << "Made " << archive.path.string() << "\n";
        if (!plan.launcher.forThisMachine)
            std::cout << "Its launcher is for " << plan.launcher.platforms
                      << " and was copied as it is.\n";
        return 0;
    } catch (const bundle_make::Stopped &stopped) {
        // "bundle-make was stopped while ..."
        std::cerr << stopped.what() << "\n";
        // Ended by the signal that stopped it, so that a shell running it stops too.
        std::signal(stopped.signal(), SIG_DFL);
        std::raise(stopped.signal());
        return 1;
    } catch (const bundle_make::UsageError &refusal) {
        std::cerr << "bundle-make: " << refusal.what() << "\n";
        return 2;
    } catch (const std::exception &failure) {
        // Writing failed (a filesystem_error names the path); nothing was left behind.
        std::cerr << "bundle-make: the bundle could not be made: " << failure.what() << "\n";
        return 1;
    }
}
