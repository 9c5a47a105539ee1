#include "tools/bundle_make/runnable_runtime.hpp"

#include "core/major_version.hpp"
#include "formats/java_release.hpp"
#include "formats/object_file/object_file.hpp"
#include "sys/whole_file.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <optional>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

// JAVA_VERSION="17.0.9" in the runtime's release file, read as the launcher reads it:
// a regular file, no further than the start that holds the version, so that a FIFO
// or a link to a device in its place neither blocks nor fills the memory.
std::optional<std::string> releaseVersion(const fs::path &release, const std::string &needer) {
    const sys::WholeFile file =
        sys::readFileStart(release.string(), formats::kJavaReleaseReadLength);
    if (file.status == sys::WholeFile::Status::Unreadable)
        throw UsageError(needer + " needs the runtime's Java version, and its release file " +
                         release.string() + " cannot be read: " + file.reason + ".");
    if (!file.read())
        return std::nullopt;
    return formats::javaReleaseVersion(file.bytes);
}

fs::path runtimeHome(const RuntimeSource &runtime) {
    return runtime.hasContentsHome ? runtime.folder / "Contents/Home" : runtime.folder;
}

} // namespace

std::optional<int> runtimeMajorVersion(const RuntimeSource &runtime) {
    const sys::WholeFile file =
        sys::readFileStart((runtimeHome(runtime) / formats::kJavaReleaseFile).string(),
                           formats::kJavaReleaseReadLength);
    if (!file.read())
        return std::nullopt;
    const int major = core::extractMajorVersion(formats::javaReleaseVersion(file.bytes));
    return major > 0 ? std::optional<int>(major) : std::nullopt;
}

void checkRunsHere(const fs::path &program, const std::string &what, const std::string &needer) {
    const object_file::Description description = object_file::describeObjectFile(program);
    if (object_file::isForThisMachine(description))
        return;
    const std::string kind =
        description.problem ? *description.problem
                            : "a program for " + object_file::platformSummary(description.slices);
    throw UsageError(needer + " runs " + what + " " + program.string() +
                     " here, and it is not a program for this machine (it is " + kind +
                     "; this machine is " + object_file::thisMachineArchitecture() +
                     "): give one that runs here, or leave out " + needer + ".");
}

RunnableRuntime examineRunnableRuntime(const RuntimeSource &runtime, const std::string &needer) {
    RunnableRuntime runnable;
    runnable.home = runtimeHome(runtime);
    const fs::path java = runnable.home / "bin/java";
    std::error_code error;
    if (!fs::is_regular_file(java, error))
        throw UsageError(needer + " needs the runtime's own bin/java, and " + java.string() +
                         " is not there.");
    checkRunsHere(java, "the runtime's", needer);
    const fs::path release = runnable.home / formats::kJavaReleaseFile;
    std::optional<std::string> version = releaseVersion(release, needer);
    runnable.majorVersion = core::extractMajorVersion(version);
    if (runnable.majorVersion <= 0)
        throw UsageError(needer + " needs the runtime's Java version, and " + release.string() +
                         " names none (JAVA_VERSION).");
    if (runnable.majorVersion < 17)
        throw UsageError(needer + " needs a runtime of Java 17 or later; " +
                         runtime.folder.string() + " is Java " +
                         std::to_string(runnable.majorVersion) + ".");
    return runnable;
}

} // namespace bundle_make
