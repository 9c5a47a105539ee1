// bundle-inspect: shows what a bundle would launch, and what is wrong with it, without
// launching it.
#include "platform/posix/posix_platform.hpp"
#include "tools/bundle_inspect/inspection.hpp"
#include "tools/bundle_inspect/report.hpp"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char *kUsage =
    R"(Usage: bundle-inspect [--json] [--log] BUNDLE [-- PROGRAM-ARGUMENT...]

Runs the launcher's launch sequence on BUNDLE with its side effects held back (no
privileged relaunch, no change of directory or environment, no JNLP copy, no JVM) and
prints the runtime it would choose and why, the library it would load, the JVM's
argument vector with the source of each entry, and every problem found. Program
arguments after -- are passed as if the launcher had been started with them.

  --json      print the report as one JSON document: each problem as an object
              (kind, key, entry, text), the bundle's name, identifier and version,
              the runtime's Java version and the start-up cache's state
  --log       also print the log lines the launcher would write
  -h, --help  print the usage
  --version   print bundle-inspect's version

Exit status: 0 when the bundle would launch, 1 when it would not (the reason the user
would see is printed), 2 when the command line or the bundle path is not usable.
)";

} // namespace

int main(int argc, char **argv) {
    bool json = false;
    bool withLog = false;
    std::optional<std::string> bundle;
    std::vector<std::string> programArguments;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            programArguments.assign(argv + i + 1, argv + argc);
            break;
        }
        if (arg == "--json") {
            json = true;
        } else if (arg == "--log") {
            withLog = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "bundle-inspect " BL_VERSION "\n";
            return 0;
        } else if (arg.starts_with("-") && arg != "-") {
            std::cerr << "bundle-inspect: unknown option " << arg << " (see --help)\n";
            return 2;
        } else if (bundle) {
            std::cerr << "bundle-inspect: give one bundle; program arguments follow --\n";
            return 2;
        } else {
            bundle = arg;
        }
    }
    if (!bundle) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        // The launcher's own provider for this system looks at the bundle.
        const auto makeProvider = [](const std::string &executablePath) {
            return std::unique_ptr<platform::Platform>(
                std::make_unique<platform::posix::PosixPlatform>(executablePath));
        };
        inspect::Report report = inspect::inspectBundle(*bundle, programArguments, makeProvider);
        std::cout << (json ? inspect::jsonReport(report, withLog)
                           : inspect::textReport(report, withLog));
        return report.wouldLaunch ? 0 : 1;
    } catch (const inspect::InspectionRefused &refusal) {
        std::cerr << "bundle-inspect: " << refusal.what() << "\n";
        return 2;
    }
}
