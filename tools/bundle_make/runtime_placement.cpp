#include "tools/bundle_make/runtime_placement.hpp"

#include "tools/bundle_make/file_tree.hpp"
#include "tools/bundle_make/input_checks.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <vector>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

// The names the launcher looks for in a runtime's home.
const fs::path kJliEntry = "lib/jli/libjli.dylib";
const fs::path kJava8JliEntry = "jre/lib/jli/libjli.dylib";

// Where runtimes keep their libjli: Linux (Java 12 and later, then 9 to 11), macOS
// (Java 12 and later, 9 to 11, 8).
const fs::path kLibjliPlaces[] = {"lib/libjli.so", "lib/jli/libjli.so", "lib/libjli.dylib",
                                  kJliEntry, kJava8JliEntry};

// What only development needs of a full JDK: the modules for jlink, the C headers, the
// manual pages, the sources and the demos. Relative to the runtime's home.
const fs::path kDevelopmentEntries[] = {"jmods", "include", "man",
                                        "demo",  "src.zip", "lib/src.zip"};

std::vector<fs::path> developmentEntries(const RuntimeSource &runtime) {
    std::vector<fs::path> entries;
    for (const fs::path &entry : kDevelopmentEntries)
        entries.push_back(runtime.hasContentsHome ? "Contents/Home" / entry : entry);
    return entries;
}

bool isFile(const fs::path &path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

fs::path homeOf(const fs::path &folder, bool hasContentsHome) {
    return hasContentsHome ? folder / "Contents/Home" : folder;
}

bool launcherFindsLibrary(const fs::path &libjli) {
    return libjli == kJliEntry || libjli == kJava8JliEntry;
}

void addLibjliEntry(const fs::path &home, const fs::path &libjli) {
    if (launcherFindsLibrary(libjli) || fs::exists(fs::symlink_status(home / kJliEntry)))
        return;
    // Entries are added only inside real folders of the bundle, never through a link
    // into the runtime the bundle was made from.
    makeRealFolder(home / "lib");
    fs::create_directories(home / "lib/jli");
    makeRealFolder(home / "lib/jli");
    fs::create_symlink((home / libjli).lexically_relative(home / "lib/jli"), home / kJliEntry);
}

void mirrorRuntime(const RuntimeSource &runtime, const fs::path &placed) {
    fs::create_directory(placed);
    if (runtime.hasContentsHome) {
        fs::create_directory(placed / "Contents");
        for (const fs::directory_entry &entry : fs::directory_iterator(runtime.folder / "Contents"))
            if (entry.path().filename() != "Home")
                fs::create_symlink(entry.path(), placed / "Contents" / entry.path().filename());
    } else {
        fs::create_directory(placed / "Contents");
    }
    const fs::path home = placed / "Contents/Home";
    mirrorFolder(homeOf(runtime.folder, runtime.hasContentsHome), home);
    makeRealFolder(home / "lib");
}

} // namespace

RuntimeSource examineRuntime(const std::string &path) {
    RuntimeSource runtime;
    runtime.folder = fs::absolute(path).lexically_normal();
    if (!runtime.folder.has_filename() && runtime.folder.has_parent_path())
        runtime.folder = runtime.folder.parent_path();
    std::error_code error;
    if (!fs::is_directory(runtime.folder, error))
        throw UsageError("The runtime " + path + " is not a folder.");
    runtime.name = runtime.folder.filename().string();
    if (runtime.name.empty())
        throw UsageError("The runtime " + path + " has no folder name to place it under.");
    checkPlacedName("The runtime folder name", runtime.name);

    runtime.hasContentsHome = fs::is_directory(runtime.folder / "Contents/Home", error);
    const fs::path home = homeOf(runtime.folder, runtime.hasContentsHome);
    for (const fs::path &place : kLibjliPlaces) {
        if (isFile(home / place)) {
            runtime.libjli = place;
            return runtime;
        }
    }
    std::string looked;
    for (const fs::path &place : kLibjliPlaces)
        looked += (looked.empty() ? "" : ", ") + place.string();
    throw UsageError("The runtime " + path + " holds no libjli: none of " + looked +
                     " is a file in " + home.string() + ".");
}

void placeRuntime(const RuntimeSource &runtime, const fs::path &plugIns, bool link) {
    const fs::path placed = plugIns / runtime.name;
    if (link)
        mirrorRuntime(runtime, placed);
    else if (runtime.hasContentsHome)
        copyTree(runtime.folder, placed, developmentEntries(runtime));
    else {
        fs::create_directories(placed / "Contents");
        copyTree(runtime.folder, placed / "Contents/Home", developmentEntries(runtime));
    }
    addLibjliEntry(placed / "Contents/Home", runtime.libjli);
}

} // namespace bundle_make
