#include "tools/bundle_inspect/inspection.hpp"

#include "core/debug_log.hpp"
#include "core/info_values.hpp"
#include "core/launch_error.hpp"
#include "formats/info_keys.hpp"
#include "formats/java_release.hpp"
#include "formats/object_file/object_file.hpp"
#include "formats/path_placeholders.hpp"
#include "launcher/launch.hpp"
#include "runtime/runtime_selection.hpp"
#include "sys/whole_file.hpp"
#include "tools/bundle_files/cache_inputs.hpp"
#include "tools/bundle_inspect/argument_sources.hpp"
#include "tools/bundle_inspect/inspecting_platform.hpp"
#include "tools/bundle_inspect/problems.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace inspect {

namespace {

const char *const kSearchTags[] = {core::kFindJavaDylibTag, core::kFindJREDylibTag,
                                   core::kFindJDKDylibTag};

std::string kindName(platform::FileKind kind) {
    switch (kind) {
    case platform::FileKind::File:
        return "file";
    case platform::FileKind::Directory:
        return "folder";
    case platform::FileKind::Missing:
        break;
    }
    return "missing";
}

// The executable the launcher would be: the one CFBundleExecutable names, else the
// first file in Contents/MacOS, else one named after the bundle.
std::string executableName(const fs::path &bundle, const ProviderFactory &makeProvider) {
    const fs::path macOS = bundle / "Contents/MacOS";
    try {
        const std::unique_ptr<platform::Platform> reader = makeProvider((macOS / "_").string());
        const formats::Dictionary info = reader->infoDictionary();
        const formats::Value *named = info.find(formats::info_key::CFBundleExecutable);
        const std::string *text = named ? named->asString() : nullptr;
        if (text && !text->empty() && text->find('/') == std::string::npos)
            return *text;
    } catch (const std::exception &) {
        // The launch sequence reports an unreadable Info.plist.
    }
    std::error_code error;
    std::vector<std::string> files;
    for (fs::directory_iterator it(macOS, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(it->path().filename().string());
    if (!files.empty())
        return *std::min_element(files.begin(), files.end());
    return bundle.stem().string();
}

// The calls the runtime selection made: those in [start, end) of the order of all
// calls, as the launch's step observer saw the step begin and the next one begin.
struct CallRange {
    std::size_t start = 0;
    std::size_t end = std::numeric_limits<std::size_t>::max();
};

RuntimeChoice describeRuntime(const core::LaunchState &state, const InspectingPlatform &platform,
                              const CallRange &calls) {
    RuntimeChoice choice;
    choice.inBundle = state.jvmRuntime.has_value();
    choice.jvmRuntime = state.jvmRuntime;
    choice.jvmRequired = state.jvmRequired;
    choice.exactVersion = state.exactVersion;
    choice.jrePreferred = state.jrePreferred;
    choice.jdkPreferred = state.jdkPreferred;
    choice.runtimePath = state.runtimePath;
    for (const auto &query : platform.fileQueries())
        if (query.order >= calls.start && query.order < calls.end)
            choice.checkedPaths.push_back({query.path, kindName(query.kind)});
    for (const auto &task : platform.tasks())
        choice.probes.push_back({task.tool, task.arguments, task.output.standardOutput,
                                 task.output.standardError, task.failure});
    for (const auto &line : platform.logLines())
        for (const char *tag : kSearchTags)
            if (line.message.starts_with(std::string(tag) + " "))
                choice.searchLog.push_back(line.message.substr(std::string(tag).size() + 1));
    return choice;
}

std::string quoted(const std::string &path) {
    return "\u201C" + path + "\u201D";
}

// What the file says about the library the launch would load, read without loading
// it; what stops it from loading here goes to the problems too.
LibraryCheck describeLibrary(const core::LaunchState &state, const InspectingPlatform &platform,
                             std::vector<Problem> &problems) {
    LibraryCheck library;
    library.path = state.dylibPath;
    if (platform.libraryLoads().empty())
        return library;
    const auto &load = platform.libraryLoads().front();
    const object_file::SymbolSearch search = object_file::exportsSymbol(load.path, "JLI_Launch");
    // A file whose header reads but whose tables do not is no library that loads.
    library.loads = load.opened && !search.problem;
    std::vector<object_file::Slice> slices;
    for (const auto &each : search.slices)
        slices.push_back(each.slice);
    library.hasJliLaunch = search.exportedByEvery();
    if (search.problem) {
        library.problem = search.problem;
    } else {
        library.platforms = object_file::platformSummary(slices);
        if (!load.opened)
            library.problem = "The library " + quoted(load.path) + " is for " + *library.platforms +
                              ", not for this machine (" + object_file::thisMachineArchitecture() +
                              ").";
        else if (!search.exportedForThisMachine())
            library.problem = "The library " + quoted(load.path) + " does not export JLI_Launch.";
    }
    if (library.problem)
        problems.push_back({"library", {}, load.path, *library.problem});
    return library;
}

// Why the system could not start the bundle's executable at all, absent when it could:
// then no launcher runs, whatever the Info.plist says. A missing one is in the
// problems already; one that is there but cannot be run is added to them.
std::optional<std::string> whyExecutableCannotStart(const std::string &path,
                                                    std::vector<Problem> &problems) {
    const std::string start = "The system cannot start the bundle: its executable " + quoted(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return start + " is not there.";
    if (!S_ISREG(info.st_mode))
        return start + " is not a regular file."; // the launcher's own problem says so
    if (::access(path.c_str(), X_OK) != 0) {
        problems.push_back({"launcher",
                            {},
                            path,
                            "The launcher " + quoted(path) +
                                " may not be run: it lacks the permission to execute."});
        return start + " may not be run.";
    }
    return std::nullopt;
}

// The platforms the bundle's launcher is for, or why it cannot be told.
std::optional<std::string> describeExecutable(const std::string &path,
                                              std::vector<Problem> &problems) {
    std::error_code error;
    if (!fs::exists(path, error))
        return std::nullopt; // the problems name a missing launcher
    const object_file::Description executable = object_file::describeObjectFile(path);
    if (executable.problem) {
        problems.push_back({"launcher", {}, path, "The launcher: " + *executable.problem});
        return std::nullopt;
    }
    return object_file::platformSummary(executable.slices);
}

// JAVA_VERSION of the release file at the top of the runtime's home; a Java 8 JDK's
// library lies in its jre folder, a level below.
std::optional<std::string> javaVersionOf(const std::string &home) {
    for (const fs::path &folder : {fs::path(home), fs::path(home).parent_path()}) {
        const sys::WholeFile release = sys::readFileStart(
            (folder / formats::kJavaReleaseFile).string(), formats::kJavaReleaseReadLength);
        if (release.read())
            if (auto version = formats::javaReleaseVersion(release.bytes))
                return version;
    }
    return std::nullopt;
}

// The cache the bundle's JVMOptions name, and whether it is there, made from the
// bundle as it is now, and kept on the command line by the launch.
std::optional<StartUpCache> describeStartUpCache(const formats::Dictionary &info,
                                                 const core::LaunchState &state,
                                                 const std::string &bundle) {
    std::optional<StartUpCache> cache;
    std::string named;
    for (const std::string &text : core::infoTextList(info, formats::info_key::JVMOptions)
                                       .value_or(std::vector<std::string>{}))
        for (const auto &[prefix, kind] :
             {std::pair<std::string, const char *>{"-XX:AOTCache=", "AOT cache"},
              {"-XX:SharedArchiveFile=", "class-data archive"}})
            if (text.starts_with(prefix)) {
                named = text;
                cache = StartUpCache{formats::expandJvmRuntime(
                                         formats::expandAppRoot(text.substr(prefix.size()), bundle),
                                         state.runtimePath.value_or("")),
                                     kind,
                                     "",
                                     {}};
            }
    if (!cache)
        return cache;
    cache->why = bundle_files::changedCacheInputs(bundle);
    for (const std::string &leftOut : state.startupCachesLeftOut)
        cache->why.push_back(leftOut);
    const bool kept =
        std::any_of(state.options.begin(), state.options.end(),
                    [&named](const core::Entry &entry) { return entry.text == named; });
    std::error_code error;
    if (!fs::is_regular_file(cache->file, error))
        cache->state = "missing";
    else if (!kept)
        cache->state = "left out";
    else
        cache->state = cache->why.empty() ? "current" : "changed";
    return cache;
}

} // namespace

Report inspectBundle(const std::string &bundle, const std::vector<std::string> &programArguments,
                     const ProviderFactory &makeProvider) {
    std::error_code error;
    if (!fs::is_directory(bundle, error))
        throw InspectionRefused("The bundle " + bundle + " is not a folder.");
    // The launcher knows its bundle by the real path of its executable.
    const fs::path bundlePath = fs::canonical(bundle, error);
    if (error)
        throw InspectionRefused("The bundle " + bundle + " cannot be read: " + error.message() +
                                ".");

    Report report;
    report.executablePath =
        (bundlePath / "Contents/MacOS" / executableName(bundlePath, makeProvider)).string();
    report.executablePlatforms = describeExecutable(report.executablePath, report.problems);
    const std::unique_ptr<platform::Platform> provider = makeProvider(report.executablePath);
    InspectingPlatform platform(*provider);
    report.bundlePath = platform.bundlePath();

    // argv[0] and the program arguments as main would hand them over.
    std::string commandName = report.executablePath;
    std::vector<std::string> arguments = programArguments;
    std::vector<char *> argumentPointers;
    for (std::string &argument : arguments)
        argumentPointers.push_back(argument.data());

    core::LaunchState state;
    state.commandName = commandName.data();
    state.progargc = static_cast<int>(argumentPointers.size());
    state.progargv = argumentPointers.empty() ? nullptr : argumentPointers.data();
    std::optional<CallRange> runtimeCalls;
    const auto observe = [&](launcher::Step step) {
        if (step == runtime::selectAndLoadRuntime)
            runtimeCalls = CallRange{platform.nextOrder()};
        else if (runtimeCalls && runtimeCalls->end == std::numeric_limits<std::size_t>::max())
            runtimeCalls->end = platform.nextOrder();
    };
    const std::optional<std::string> cannotStart =
        whyExecutableCannotStart(report.executablePath, report.problems);
    try {
        report.wouldLaunch = launcher::prepareLaunch(state, platform, observe);
        if (report.wouldLaunch && cannotStart) {
            report.wouldLaunch = false;
            report.failureReason = cannotStart;
        }
    } catch (const core::LaunchError &failure) {
        report.failureName = failure.name();
        report.failureReason = failure.reason();
    } catch (const std::exception &failure) {
        report.failureReason = failure.what();
    }

    try {
        const formats::Dictionary info = platform.provider().infoDictionary();
        // As texts, whatever the launch accepts: a value of another kind shows as null.
        const auto text = [&info](const char *key) -> std::optional<std::string> {
            const formats::Value *value = info.find(key);
            const std::string *found = value ? value->asString() : nullptr;
            return found ? std::optional<std::string>(*found) : std::nullopt;
        };
        report.name = text(formats::info_key::CFBundleName);
        report.identifier = text(formats::info_key::CFBundleIdentifier);
        report.version = text("CFBundleShortVersionString");
        report.build = text("CFBundleVersion");
        report.startUpCache = describeStartUpCache(info, state, report.bundlePath);
    } catch (const std::exception &) {
        // The launch and the problems say why the Info.plist or a key cannot be read.
    }
    if (runtimeCalls && state.runtimeLocated) {
        report.runtime = describeRuntime(state, platform, *runtimeCalls);
        if (state.runtimeHome)
            report.runtime->javaVersion = javaVersionOf(*state.runtimeHome);
        report.library = describeLibrary(state, platform, report.problems);
    }
    if (report.wouldLaunch)
        report.arguments = labelArguments(state);
    report.appClassPath = state.appClassPath;
    if (const auto &change = platform.directoryChange()) {
        report.workingDirectory = change->first;
        report.workingDirectoryExists = change->second;
    }
    if (!platform.appleScripts().empty())
        report.privilegedRelaunchScript = platform.appleScripts().front();
    if (!platform.fileCopies().empty()) {
        const auto &copy = platform.fileCopies().front();
        report.jnlpCopy = JnlpCopy{copy.from, copy.to, copy.error};
    }
    report.environmentChanges = platform.environmentChanges();
    for (const auto &line : platform.logLines())
        report.log.push_back(line.message);

    std::vector<Problem> found = findProblems(state, platform.provider());
    report.problems.insert(report.problems.begin(), found.begin(), found.end());
    return report;
}

} // namespace inspect
