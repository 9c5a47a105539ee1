#include "runtime/java_search.hpp"

#include "core/debug_log.hpp"
#include "core/major_version.hpp"
#include "core/text.hpp"
#include "formats/java_release.hpp"
#include "runtime/runtime_architecture.hpp"
#include "sys/path_text.hpp"

#include <exception>
#include <vector>

namespace runtime {

using core::debugLog;
using core::debugLogIf;
using core::kFindJavaDylibTag;
using core::kFindJDKDylibTag;
using core::kFindJREDylibTag;

namespace {

void logFoundVersion(platform::Platform &platform, const char *tag, bool isDebugging,
                     const std::string &versionText, const char *kind, int found) {
    debugLogIf(isDebugging, platform, tag, "Found a Java " + versionText + " " + kind);
    debugLogIf(isDebugging, platform, tag, "Looks like major version " + std::to_string(found));
}

// The JAVA_VERSION of the release file at the top of a runtime home; absent when the
// home has none.
std::optional<std::string> releaseVersion(platform::Platform &platform, const std::string &home) {
    if (home.empty())
        return std::nullopt;
    auto text = platform.fileStart(sys::appendPathComponent(home, formats::kJavaReleaseFile),
                                   formats::kJavaReleaseReadLength);
    if (!text)
        return std::nullopt;
    return formats::javaReleaseVersion(*text);
}

} // namespace

std::string jreProbeTool() {
    return sys::appendPathComponent(kAppletPluginHome, "bin/java");
}

std::optional<std::string> findJavaDylib(platform::Platform &platform,
                                         const std::optional<std::string> &jvmRequired,
                                         bool jrePreferred, bool jdkPreferred, bool isDebugging,
                                         bool exactVersion, const object_file::Machine &machine) {
    debugLog(platform, kFindJavaDylibTag, "Searching for a JRE.");

    int required = core::extractMajorVersion(jvmRequired);
    if (required < kLowestRequiredVersion) {
        debugLogIf(isDebugging, platform, kFindJavaDylibTag,
                   "Required JVM must be at least ver. 7.");
        required = kLowestRequiredVersion;
    }
    debugLogIf(isDebugging, platform, kFindJavaDylibTag,
               "Searching for a Java " + std::to_string(required));

    // A runtime whose libjli has no slice for the architecture this process runs as
    // cannot be loaded (an Intel JDK on Apple silicon, for the arm64 launcher): it is
    // passed over for one that has, and taken only when none has.
    std::optional<std::string> passedOver;
    const auto runsHere = [&](const std::string &home, const char *kind) {
        if (machine.architecture.empty())
            return true;
        const std::optional<std::string> slices = missingSlice(platform, home, machine);
        if (!slices)
            return true;
        debugLog(platform, kFindJavaDylibTag,
                 std::string("Passing over the ") + kind + " at " + home + ": its libjli is for " +
                     *slices + ", not " + machine.architecture);
        if (!passedOver)
            passedOver = home;
        return false;
    };

    if (jdkPreferred) {
        debugLogIf(isDebugging, platform, kFindJavaDylibTag,
                   "A JDK is preferred; will not search for a JRE.");
    } else if (auto home = findJREDylib(platform, required, isDebugging, exactVersion)) {
        if (runsHere(*home, "JRE"))
            return home;
    } else {
        debugLogIf(isDebugging, platform, kFindJavaDylibTag, "No matching JRE found.");
    }

    if (jrePreferred) {
        debugLogIf(isDebugging, platform, kFindJavaDylibTag,
                   "A JRE is preferred; will not search for a JDK.");
    } else if (auto home = findJDKDylib(platform, required, isDebugging, exactVersion)) {
        if (runsHere(*home, "JDK"))
            return home;
        // java_home's architecture filter names the best JDK of this architecture.
        auto other =
            findJDKDylib(platform, required, isDebugging, exactVersion, machine.architecture);
        if (other && *other != *home && runsHere(*other, "JDK"))
            return other;
    } else {
        debugLogIf(isDebugging, platform, kFindJavaDylibTag, "No matching JDK found.");
    }

    if (passedOver) {
        debugLog(platform, kFindJavaDylibTag,
                 "No matching JRE or JDK has a libjli for " + machine.architecture + "; trying " +
                     *passedOver);
        return passedOver;
    }
    debugLog(platform, kFindJavaDylibTag, "No matching JRE or JDK found.");
    return std::nullopt;
}

std::optional<std::string> findJREDylib(platform::Platform &platform, int required,
                                        bool isDebugging, bool exactVersion) {
    try {
        platform::TaskOutput output = platform.runTask(jreProbeTool(), {"-version"});
        if (!output.standardError)
            return std::nullopt;
        int found = 0;
        if (auto versionText = jreVersionText(*output.standardError)) {
            found = core::extractMajorVersion(versionText);
            logFoundVersion(platform, kFindJREDylibTag, isDebugging, *versionText, "JRE", found);
        }
        if (!versionQualifies(found, required, exactVersion))
            return std::nullopt;
        debugLogIf(isDebugging, platform, kFindJREDylibTag, "JRE version qualifies");
        // The plug-in's java is the plug-in's runtime; a stand-in for it names the home
        // of the runtime it answered for.
        return jreHomeText(*output.standardError).value_or(kAppletPluginHome);
    } catch (const std::exception &failure) {
        debugLog(platform, kFindJREDylibTag,
                 std::string("JRE search exception: '") + failure.what() + "'");
        return std::nullopt;
    }
}

std::optional<std::string> findJDKDylib(platform::Platform &platform, int required,
                                        bool isDebugging, bool exactVersion,
                                        const std::optional<std::string> &architecture) {
    try {
        std::string pattern = "1." + std::to_string(required) + (exactVersion ? "" : "+");
        std::vector<std::string> arguments = {"-v", pattern};
        if (architecture)
            arguments.insert(arguments.begin(), {"-a", *architecture});
        platform::TaskOutput output = platform.runTask(kJavaHomeTool, arguments);
        if (output.standardError && output.standardError->find("Unable") != std::string::npos) {
            debugLogIf(isDebugging, platform, kFindJDKDylibTag, "No matching JDK found.");
            return std::nullopt;
        }
        // The home's release file tells its version, whatever its folder is called
        // (temurin-21.jdk, openjdk.jdk); the folder name is read only without one.
        std::string home = core::trimWhiteSpace(output.standardOutput.value_or(""));
        std::optional<std::string> versionText = releaseVersion(platform, home);
        if (!versionText && output.standardOutput)
            versionText = jdkVersionText(*output.standardOutput);
        int found = 0;
        if (versionText) {
            found = core::extractMajorVersion(versionText);
            logFoundVersion(platform, kFindJDKDylibTag, isDebugging, *versionText, "JDK", found);
        }
        if (!versionQualifies(found, required, exactVersion))
            return std::nullopt;
        debugLogIf(isDebugging, platform, kFindJDKDylibTag, "JDK version qualifies");
        // A Java 8 JDK keeps its runtime in a jre folder; later JDKs are the runtime
        // themselves, so "jre" is appended only where that folder is there.
        std::string jre = sys::appendPathComponent(home, "jre");
        if (platform.fileKind(jre) == platform::FileKind::Directory)
            return jre;
        return home;
    } catch (const std::exception &failure) {
        debugLog(platform, kFindJDKDylibTag,
                 std::string("JDK search exception: '") + failure.what() + "'");
        return std::nullopt;
    }
}

} // namespace runtime
