#include "tools/bundle_make/make_options.hpp"

#include "formats/argument_file.hpp"
#include "sys/whole_file.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <functional>
#include <stdexcept>

namespace bundle_make {

namespace {

struct OptionDefinition {
    const char *name;
    // Null for a switch; otherwise what receives the value.
    std::function<void(MakeOptions &, const std::string &)> takeValue;
    std::function<void(MakeOptions &)> takeSwitch;
};

void setOnce(std::optional<std::string> &field, const std::string &option,
             const std::string &value) {
    if (field)
        throw UsageError(option + " is given twice.");
    field = value;
}

std::pair<std::string, std::string> splitDefaultOption(const std::string &text) {
    std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        throw UsageError("--default-option " + text +
                         " is not KEY=VALUE (for example -Xmx=-Xmx512m).");
    if (equals == 0)
        throw UsageError("--default-option " + text + " has an empty KEY.");
    return {text.substr(0, equals), text.substr(equals + 1)};
}

std::pair<std::string, std::string> splitInfoText(const std::string &text) {
    std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError("--info " + text + " is not KEY=VALUE (for example " +
                         "NSHumanReadableCopyright=Example Inc.).");
    return {text.substr(0, equals), text.substr(equals + 1)};
}

std::vector<OptionDefinition> optionDefinitions() {
    auto single = [](std::optional<std::string> MakeOptions::*field, const std::string &option) {
        return
            [field, option](MakeOptions &o, const std::string &v) { setOnce(o.*field, option, v); };
    };
    auto repeated = [](std::vector<std::string> MakeOptions::*field) {
        return [field](MakeOptions &o, const std::string &v) { (o.*field).push_back(v); };
    };
    auto flag = [](bool MakeOptions::*field) {
        return [field](MakeOptions &o) { o.*field = true; };
    };
    return {
        {"--name", single(&MakeOptions::name, "--name"), {}},
        {"--identifier", single(&MakeOptions::identifier, "--identifier"), {}},
        {"--jar", repeated(&MakeOptions::jars), {}},
        {"--leave-out", repeated(&MakeOptions::leftOut), {}},
        {"--main-class", single(&MakeOptions::mainClass, "--main-class"), {}},
        {"--jar-launcher", single(&MakeOptions::jarLauncher, "--jar-launcher"), {}},
        {"--option", repeated(&MakeOptions::options), {}},
        {"--default-option",
         [](MakeOptions &o, const std::string &v) {
             o.defaultOptions.push_back(splitDefaultOption(v));
         },
         {}},
        {"--argument", repeated(&MakeOptions::arguments), {}},
        {"--jnlp", single(&MakeOptions::jnlp, "--jnlp"), {}},
        {"--runtime", single(&MakeOptions::runtime, "--runtime"), {}},
        {"--link-runtime", {}, flag(&MakeOptions::linkRuntime)},
        {"--jvm-version", single(&MakeOptions::jvmVersion, "--jvm-version"), {}},
        {"--working-directory", single(&MakeOptions::workingDirectory, "--working-directory"), {}},
        {"--keep-working-directory", {}, flag(&MakeOptions::keepWorkingDirectory)},
        {"--debug", {}, flag(&MakeOptions::debug)},
        {"--ignore-psn", {}, flag(&MakeOptions::ignorePsn)},
        {"--output", single(&MakeOptions::output, "--output"), {}},
        {"--replace", {}, flag(&MakeOptions::replace)},
        {"--archive", repeated(&MakeOptions::archives), {}},
        {"--launcher", single(&MakeOptions::launcher, "--launcher"), {}},
        {"--help", {}, flag(&MakeOptions::help)},
        {"--jlink", {}, flag(&MakeOptions::jlink)},
        {"--add-modules", repeated(&MakeOptions::addedModules), {}},
        {"--aot", {}, flag(&MakeOptions::aot)},
        {"--fast-start", {}, flag(&MakeOptions::fastStart)},
        {"--training-argument",
         [](MakeOptions &o, const std::string &v) { o.trainingRuns.back().push_back(v); },
         {}},
        {"--next-training-run", {}, [](MakeOptions &o) { o.trainingRuns.emplace_back(); }},
        {"--training-seconds", single(&MakeOptions::trainingSeconds, "--training-seconds"), {}},
        {"--training-directory",
         single(&MakeOptions::trainingDirectory, "--training-directory"),
         {}},
        {"--version", {}, flag(&MakeOptions::showVersion)},
        {"--quiet", {}, flag(&MakeOptions::quiet)},
        {"--verbose", {}, flag(&MakeOptions::verbose)},
        {"--app-version", single(&MakeOptions::appVersion, "--app-version"), {}},
        {"--file-type", repeated(&MakeOptions::fileTypes), {}},
        {"--copyright", single(&MakeOptions::copyright, "--copyright"), {}},
        {"--category", single(&MakeOptions::category, "--category"), {}},
        {"--minimum-system-version",
         single(&MakeOptions::minimumSystemVersion, "--minimum-system-version"),
         {}},
        {"--icon", single(&MakeOptions::icon, "--icon"), {}},
        {"--info",
         [](MakeOptions &o, const std::string &v) { o.infoTexts.push_back(splitInfoText(v)); },
         {}},
        {"--resource", repeated(&MakeOptions::resources), {}},
        {"--native-library", repeated(&MakeOptions::nativeLibraries), {}},
    };
}

// Room for thousands of long arguments.
constexpr std::size_t kArgumentFileLimit = std::size_t{16} * 1024 * 1024;

std::vector<std::string> readArgumentFile(const std::string &name) {
    const sys::WholeFile file = sys::readWholeFile(name, kArgumentFileLimit);
    if (!file.read())
        throw UsageError("The argument file " + name + " cannot be read: " + file.reason + ".");
    try {
        return formats::splitArgumentFile(file.bytes);
    } catch (const std::runtime_error &error) {
        throw UsageError("The argument file " + name + ", " + error.what() + ".");
    }
}

} // namespace

MakeOptions parseCommandLine(const std::vector<std::string> &given) {
    const std::vector<OptionDefinition> definitions = optionDefinitions();
    MakeOptions options;
    std::vector<std::string> args = given;
    // args[fileBegin, fileEnd) came from the argument file fileName.
    std::size_t fileBegin = 0;
    std::size_t fileEnd = 0;
    std::string fileName;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = args[i];
        if (arg.starts_with("@")) {
            if (i >= fileBegin && i < fileEnd)
                throw UsageError("The argument file " + fileName + " names " + arg +
                                 ": an argument file cannot name another.");
            fileName = arg.substr(1);
            std::vector<std::string> read = readArgumentFile(fileName);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            args.insert(args.begin() + static_cast<std::ptrdiff_t>(i), read.begin(), read.end());
            fileBegin = i;
            fileEnd = i + read.size();
            --i;
            continue;
        }
        if (arg == "-h") {
            options.help = true;
            continue;
        }
        if (!arg.starts_with("--") && i > 0 && args[i - 1] == "--version")
            throw UsageError("--version prints bundle-make's own version; give the "
                             "application's with --app-version " +
                             arg + ".");
        if (!arg.starts_with("--"))
            throw UsageError("Unexpected argument '" + arg +
                             "': every input is given with an option (see --help).");
        std::size_t equals = arg.find('=');
        std::string name = arg.substr(0, equals);
        const OptionDefinition *definition = nullptr;
        for (const auto &candidate : definitions)
            if (name == candidate.name)
                definition = &candidate;
        if (!definition)
            throw UsageError("Unknown option " + name + " (see --help).");
        if (!definition->takeValue) {
            if (equals != std::string::npos)
                throw UsageError(name + " takes no value.");
            definition->takeSwitch(options);
            continue;
        }
        if (equals != std::string::npos) {
            definition->takeValue(options, arg.substr(equals + 1));
        } else {
            if (i + 1 >= args.size())
                throw UsageError(name + " needs a value.");
            definition->takeValue(options, args[++i]);
        }
    }
    if (options.quiet && options.verbose)
        throw UsageError("--quiet and --verbose ask for less and more: give one of them.");
    return options;
}

std::string usageText() {
    return R"(Usage: bundle-make --name NAME --identifier ID --jar PATH... (--main-class CLASS |
                   --jar-launcher JAR | --jnlp FILE) [options]

Makes NAME.app: Contents/Info.plist, Contents/Java with the jars, Contents/MacOS/NAME
(the launcher, stripped, with the libplist it needs beside it),
Contents/Resources/en.lproj/Localizable.strings with the failure texts, and an
optional runtime in Contents/PlugIns. JVMClassPath lists the jars in the order of the
--jar options, a folder's jars by name, except that a jar whose manifest names
another by a system path (/usr/share/java/...) comes after the bundled copy, so
that the bundled copy wins wherever the bundle runs.

The jars' manifests are followed through their Class-Path entries: a jar named
there that is on this machine but not given is refused (add it with --jar, or
--leave-out it); one that is nowhere is a warning, as are the folders named there.

  --name NAME              the application's name (CFBundleName, the executable)
  --identifier ID          reverse-DNS bundle identifier, such as org.example.viewer
  --jar PATH               a jar, or a folder whose *.jar files are all taken; repeatable
  --leave-out JAR          a jar the manifests name that the application runs
                           without (its name or path); repeatable
  --main-class CLASS       the class the JVM starts (JVMMainClassName); it must be in
                           a jar, or in the modules of the --runtime
  --jar-launcher JAR       a jar (one of --jar, or a path to add) whose manifest names
                           the main class (JVMJARLauncher); its Class-Path must name
                           every other jar
  --option TEXT            a JVM option (JVMOptions); repeatable
  --default-option K=V     a JVM option users may override under the key K
                           (JVMDefaultOptions); repeatable
  --argument TEXT          an argument for main (JVMArguments); repeatable
  --jnlp FILE              start the JNLP application of FILE (JVMJNLPLauncher)
  --runtime DIR            a JDK or runtime folder to place in Contents/PlugIns
                           (JVMRuntime); copied with what its links outside it lead
                           to, without jmods/, include/, man/, demo/ and src.zip
  --link-runtime           for development only: place the runtime as a mirror of
                           links to the folder given, so that the bundle works only
                           on this machine
  --jvm-version VERSION    the Java version the system search needs (JVMVersion),
                           such as 1.8, 11 or 17+; not with --runtime
  --working-directory DIR  the working directory (WorkingDirectory); $APP_ROOT stands
                           for the bundle (default: the user's home folder)
  --keep-working-directory start in the folder the application is started from, as a
                           command-line tool does, so that relative file arguments work
  --debug                  log the launch step by step (JVMDebug)
  --ignore-psn             drop -psn_N_NNN program arguments (IgnorePSN)
  --app-version VERSION    the application's version (CFBundleShortVersionString and
                           CFBundleVersion)
  --icon FILE.icns         the application's icon, copied to Contents/Resources
                           (CFBundleIconFile)
  --file-type 'EXT[,EXT...][;name=NAME][;role=ROLE][;icon=FILE.icns]'
                           documents the application opens from the Finder
                           (CFBundleDocumentTypes): the extensions, the kind's name
                           (default: "EXT document"), its role (Editor, the default,
                           Viewer, Shell or None) and its icon; repeatable
  --copyright TEXT         the copyright line the Finder shows
                           (NSHumanReadableCopyright)
  --category NAME          the App Store category (LSApplicationCategoryType), one of
                           Apple's, such as developer-tools or
                           public.app-category.graphics-design
  --minimum-system-version VERSION
                           the oldest macOS the application runs on
                           (LSMinimumSystemVersion), such as 11.0; before 10.13 the
                           launcher cannot run, which is warned of
  --info KEY=VALUE         any other text key of the Info.plist; repeatable
  --resource PATH          a file or folder copied to Contents/Resources/<its name>
                           (reached as $APP_ROOT/Contents/Resources/<name>), with
                           what its links outside it lead to (no FIFO or device);
                           repeatable
  --native-library PATH    a .so, .dylib or .jnilib library (or a folder of them)
                           copied to Contents/MacOS, the JVM's java.library.path, before
                           any training run; a warning when it is not for the
                           launcher's platforms; repeatable
  --output PATH.app        the bundle to make (default: ./NAME.app); a PATH without
                           .app is refused
  --replace                replace an existing bundle at PATH (and an existing
                           --archive) once the new one is made; only a folder holding
                           nothing but a bundle is replaced
  --archive FILE           also write the made bundle as FILE to hand out: a .zip (as
                           ditto -c -k --keepParent makes one) or a .tar.gz, holding
                           NAME.app itself with its links as links and its
                           permissions; repeatable
  --launcher PATH          the launcher to put in the bundle (default: the one
                           installed with bundle-make, or bundle-launcher next to it
                           in a build folder); one for another machine, such as a
                           universal macOS binary, is copied as it is
  --jlink                  place a lean runtime instead of the whole --runtime JDK:
                           jlink with the modules the jars need (found by the JDK's
                           jdeps) and those desktop work loads as services, its
                           module image zipped (a third smaller, a few ms slower to
                           start at most), and both of the JDK's default class-data
                           archives, which serve when the --aot cache cannot (the
                           second, 11-15 MB, for heaps of 32 GB and more, which
                           would start 1.5-2 times as slow without it)
  --add-modules M,N        modules to add to the lean runtime, such as those loaded
                           by reflection; repeatable
  --aot                    run the application once from the new bundle and keep what
                           its runtime can reuse at the next start (Java 24+: an AOT
                           cache; Java 17-23: a static class-data archive of the
                           classes the run loaded, which needs --working-directory
                           '$APP_ROOT'); the run lasts until the application ends
  --fast-start             for a command-line tool or another short run: start the
                           JVM with only its first compiler and the serial collector
                           (-XX:TieredStopAtLevel=1 -XX:+UseSerialGC, before the
                           --option texts, which may override them; no collector
                           when an --option or --default-option names one or the
                           runtime is Java 17, whose serial collector would build
                           the module graph anew at each start), and train the
                           --aot cache with them. A long-running application pays:
                           its code runs slower once warm (1.5-2.5x as long on
                           maps, sorting and strings) and each collection stops it
                           on one thread
  --training-argument ARG  a program argument of that training run; repeatable
  --next-training-run      the --training-arguments after it are those of another
                           training run: the cache is made of the classes all the
                           runs loaded, so that a start finds what any run loaded
                           (train each kind of start the application has, such as
                           each command of a tool); every start then maps them all,
                           which costs a small start a little (Ant's -version: 0.9
                           of plain java, 0.8 with its own run alone), and a single
                           Java 24+ run's method profiles are not kept
  --training-seconds N     end each training run after N seconds (for an application
                           that does not end by itself)
  --training-directory DIR the folder each training run starts in, which relative
                           --training-argument paths are taken from (default: the
                           current folder); Java 24+
  @FILE                    the arguments FILE holds, where an option may stand:
                           separated by white space, '...' and "..." quote, # starts
                           a comment; FILE names no other argument file
  --quiet                  no progress lines (warnings still show)
  --verbose                also show each command of the JDK's tools as it runs
  -h, --help               print the usage
  --version                print bundle-make's version

Warnings begin "bundle-make: warning:" and do not stop the make. A line on standard
error tells of each long step as it begins (copying the runtime, jdeps, jlink, the
training run), and the time it all took at the end.

Exit status: 0 when the bundle was made, 2 when the input was refused (nothing is
written), 1 when writing failed (nothing is left behind).
)";
}

} // namespace bundle_make
