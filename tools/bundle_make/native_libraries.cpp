#include "tools/bundle_make/native_libraries.hpp"

#include "formats/object_file/object_file.hpp"
#include "tools/bundle_make/input_checks.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

// The names System.loadLibrary("x") looks for: libx.so on Linux, libx.dylib and
// libx.jnilib on macOS.
bool hasLibrarySuffix(const std::string &name) {
    for (const char *suffix : {".so", ".dylib", ".jnilib"})
        if (name.size() > std::string(suffix).size() && name.ends_with(suffix))
            return true;
    return false;
}

std::vector<fs::path> librariesOfFolder(const fs::path &folder, const std::string &given) {
    std::vector<fs::path> libraries;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        std::error_code error;
        if (hasLibrarySuffix(entry.path().filename().string()) && entry.is_regular_file(error))
            libraries.push_back(entry.path());
    }
    if (libraries.empty())
        throw UsageError("The folder " + given +
                         " of --native-library holds no .so, .dylib or "
                         ".jnilib file.");
    std::sort(libraries.begin(), libraries.end());
    return libraries;
}

using PlatformSet = std::set<std::pair<std::string, std::string>>; // platform, architecture

PlatformSet platformsOf(const std::vector<object_file::Slice> &slices) {
    PlatformSet platforms;
    for (const object_file::Slice &slice : slices)
        platforms.insert({slice.platform, slice.architecture});
    return platforms;
}

} // namespace

NativeLibraries planNativeLibraries(const std::vector<std::string> &given,
                                    const LauncherCopy &launcher, const std::string &executable) {
    NativeLibraries planned;
    if (given.empty())
        return planned;
    std::map<std::string, std::string> taken = {{executable, "the launcher"}};
    for (const fs::path &library : launcher.libraries)
        taken.emplace(library.filename().string(), "a library the launcher needs");
    const object_file::Description launcherDescription =
        object_file::describeObjectFile(launcher.source.string());
    const PlatformSet launcherPlatforms = platformsOf(launcherDescription.slices);

    std::vector<std::pair<std::string, fs::path>> files; // as given, and the file
    for (const std::string &path : given) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (!fs::exists(status))
            throw UsageError("The native library " + path + " does not exist.");
        if (fs::is_directory(status)) {
            for (const fs::path &library : librariesOfFolder(path, path))
                files.emplace_back(library.string(), library);
            continue;
        }
        if (!hasLibrarySuffix(fs::path(path).filename().string()))
            throw UsageError("The native library " + path +
                             " does not end in .so, .dylib or .jnilib: System.loadLibrary "
                             "looks only for lib<name>.so (Linux), lib<name>.dylib or "
                             "lib<name>.jnilib (macOS).");
        files.emplace_back(path, fs::absolute(path));
    }

    for (const auto &[shown, source] : files) {
        const std::string name = source.filename().string();
        checkPlacedName("The native library name", name);
        const object_file::Description description =
            object_file::describeObjectFile(source.string());
        if (description.problem)
            throw UsageError("The native library " + shown +
                             " is not a library the JVM can load: " + *description.problem);
        const bool library =
            std::all_of(description.slices.begin(), description.slices.end(),
                        [](const object_file::Slice &slice) { return slice.library; });
        if (!library)
            throw UsageError("The native library " + shown + " is a " +
                             object_file::platformSummary(description.slices) +
                             " object file, but not a shared library the JVM can load.");
        if (auto [at, added] = taken.emplace(name, shown); !added)
            throw UsageError("The native library " + shown + " would be Contents/MacOS/" + name +
                             ", which " + at->second + " already is.");
        const PlatformSet platforms = platformsOf(description.slices);
        std::string missing;
        for (const auto &[platform, architecture] : launcherPlatforms)
            if (!platforms.contains({platform, architecture}))
                missing += (missing.empty() ? "" : ", ") + platform + " " + architecture;
        if (!missing.empty())
            planned.warnings.push_back("the native library " + name + " is for " +
                                       object_file::platformSummary(description.slices) +
                                       ", and the launcher for " +
                                       object_file::platformSummary(launcherDescription.slices) +
                                       ": where the launcher runs as " + missing +
                                       ", the JVM cannot load it (UnsatisfiedLinkError).");
        planned.files.push_back({source, name});
    }
    return planned;
}

} // namespace bundle_make
