// bundle-make's command line: what the packager asked for, before anything is checked
// against the file system.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bundle_make {

struct MakeOptions {
    std::optional<std::string> name;
    std::optional<std::string> identifier;
    std::vector<std::string> jars;    // files or folders of jars, in the order given
    std::vector<std::string> leftOut; // jars the manifests name that are left out on purpose
    std::optional<std::string> mainClass;
    std::optional<std::string> jarLauncher;
    std::vector<std::string> options;
    std::vector<std::pair<std::string, std::string>> defaultOptions; // KEY=VALUE
    std::vector<std::string> arguments;
    std::optional<std::string> jnlp;
    std::optional<std::string> runtime;
    bool linkRuntime = false;
    std::optional<std::string> jvmVersion;
    std::optional<std::string> workingDirectory;
    bool keepWorkingDirectory = false; // start in the folder the bundle is started from
    bool debug = false;
    bool ignorePsn = false;
    std::optional<std::string> output;
    std::vector<std::string> archives; // .zip or .tar.gz files of the bundle
    bool replace = false;
    std::optional<std::string> launcher;
    bool help = false;
    bool showVersion = false; // --version: bundle-make's own
    bool quiet = false;       // no progress lines
    bool verbose = false;     // the JDK tools' commands too

    // A lean runtime made with jlink, and a start-up cache made by a training run.
    bool jlink = false;
    std::vector<std::string> addedModules; // --add-modules, each a comma-separated list
    bool aot = false;
    bool fastStart = false; // JVM options that trade peak speed for a short run's start
    // Each training run's program arguments: --training-argument adds to the last run,
    // --next-training-run begins another.
    std::vector<std::vector<std::string>> trainingRuns = std::vector<std::vector<std::string>>(1);
    std::optional<std::string> trainingSeconds;
    std::optional<std::string> trainingDirectory; // where the training run starts

    // What a Mac application shows of itself, and any other text key.
    std::optional<std::string> appVersion;
    std::vector<std::string> fileTypes; // --file-type, as given
    std::optional<std::string> copyright;
    std::optional<std::string> category;
    std::optional<std::string> minimumSystemVersion;
    std::optional<std::string> icon;
    std::vector<std::pair<std::string, std::string>> infoTexts; // KEY=VALUE
    std::vector<std::string> resources;
    std::vector<std::string> nativeLibraries; // files or folders, for Contents/MacOS
};

// Reads "--option VALUE" and "--option=VALUE" forms, and "@FILE" where an option may
// stand: the arguments the file holds (formats/argument_file.hpp; an argument file
// names no other). Throws UsageError for an unknown option, a missing value, a value
// given to a switch, a stray argument, or an argument file that cannot be read.
MakeOptions parseCommandLine(const std::vector<std::string> &given);

std::string usageText();

} // namespace bundle_make
