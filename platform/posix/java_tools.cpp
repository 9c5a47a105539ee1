#include "platform/posix/java_tools.hpp"

#include "formats/java_release.hpp"
#include "formats/object_file/object_file.hpp"
#include "sys/executable_search.hpp"
#include "sys/whole_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

struct JavaHome {
    std::string path;          // the real path of the home
    std::string version;       // JAVA_VERSION as the release file says it
    std::vector<long> numbers; // its numbers, a leading "1." of old versions dropped
};

bool isExecutableFile(const std::string &path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> realPath(const std::string &path) {
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return std::nullopt;
    std::string result(real);
    std::free(real);
    return result;
}

std::string parentFolder(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string lastComponent(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> releaseVersionOf(const std::string &home) {
    sys::WholeFile file =
        sys::readFileStart(home + "/" + formats::kJavaReleaseFile, formats::kJavaReleaseReadLength);
    if (!file.read())
        return std::nullopt;
    return formats::javaReleaseVersion(file.bytes);
}

// The runs of digits of a version text: "1.8.0_292" gives 8 0 292, "21.0.1" gives
// 21 0 1, "25-ea" gives 25. The first is the major version.
std::vector<long> versionNumbers(const std::string &version) {
    std::vector<long> numbers;
    std::size_t at = 0;
    while (at < version.size()) {
        if (version[at] < '0' || version[at] > '9') {
            ++at;
            continue;
        }
        long number = 0;
        for (; at < version.size() && version[at] >= '0' && version[at] <= '9'; ++at)
            number = std::min(number * 10 + (version[at] - '0'), 1000000000L);
        numbers.push_back(number);
    }
    if (numbers.size() > 1 && numbers[0] == 1)
        numbers.erase(numbers.begin());
    return numbers;
}

long majorOf(const std::vector<long> &numbers) {
    return numbers.empty() ? 0 : numbers[0];
}

// The entry names of a folder, sorted so that equal versions are chosen the same way
// on every run; none when it cannot be read.
std::vector<std::string> sortedEntries(const std::string &folder) {
    std::vector<std::string> names;
    DIR *listing = ::opendir(folder.c_str());
    if (!listing)
        return names;
    while (dirent *entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// Every JDK in the folders, each once (the links Debian keeps beside a home, such as
// java-1.17.0-openjdk-amd64, lead to a home already seen).
std::vector<JavaHome> installedJdks(const std::vector<std::string> &folders) {
    std::vector<JavaHome> homes;
    for (const std::string &folder : folders) {
        for (const std::string &name : sortedEntries(folder)) {
            auto home = realPath(folder + "/" + name);
            if (!home || !isExecutableFile(*home + "/bin/java") ||
                !isExecutableFile(*home + "/bin/javac"))
                continue;
            if (std::any_of(homes.begin(), homes.end(),
                            [&](const JavaHome &seen) { return seen.path == *home; }))
                continue;
            auto version = releaseVersionOf(*home);
            if (!version)
                continue;
            homes.push_back({*home, *version, versionNumbers(*version)});
        }
    }
    return homes;
}

struct Requirement {
    long major = 0; // 0: any version
    bool orLater = false;
};

// "1.17+", "1.17", "17+", "17", "1.8": the major version, and whether later ones count.
std::optional<Requirement> parsePattern(std::string pattern) {
    Requirement requirement;
    if (!pattern.empty() && pattern.back() == '+') {
        requirement.orLater = true;
        pattern.pop_back();
    }
    if (pattern.empty() || pattern.find_first_not_of("0123456789.") != std::string::npos ||
        pattern[0] == '.')
        return std::nullopt;
    std::vector<long> numbers = versionNumbers(pattern);
    if (numbers.empty())
        return std::nullopt;
    requirement.major = majorOf(numbers);
    return requirement;
}

bool matches(const JavaHome &home, const Requirement &requirement) {
    long major = majorOf(home.numbers);
    if (requirement.major == 0)
        return true;
    return requirement.orLater ? major >= requirement.major : major == requirement.major;
}

// Whether the home's libjli has a slice of the architecture, in the ELF words the
// launcher passes on Linux (x86_64, aarch64, ...). A home whose library cannot be read
// has none.
bool hasSliceFor(const JavaHome &home, const std::string &architecture) {
    for (const char *library :
         {"/lib/libjli.so", "/lib/jli/libjli.so", "/lib/libjli.dylib", "/lib/jli/libjli.dylib"}) {
        const object_file::Description found = object_file::describeObjectFile(home.path + library);
        for (const object_file::Slice &slice : found.slices)
            if (slice.architecture == architecture)
                return true;
    }
    return false;
}

sys::ChildResult unable(const std::string &what) {
    sys::ChildResult result;
    result.exitStatus = 1;
    result.standardError = "Unable to find any JVMs matching " + what + ".\n";
    return result;
}

} // namespace

const std::vector<std::string> &javaHomeFolders() {
    static const std::vector<std::string> folders = {"/usr/lib/jvm", "/usr/lib64/jvm", "/usr/java",
                                                     "/opt/java"};
    return folders;
}

sys::ChildResult answerJavaHome(const std::vector<std::string> &allArgs,
                                const std::vector<std::string> &folders) {
    // java_home's architecture filter comes first: -a ARCH (or --arch ARCH).
    std::optional<std::string> architecture;
    std::vector<std::string> args = allArgs;
    if (args.size() >= 2 && (args[0] == "-a" || args[0] == "--arch")) {
        architecture = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    Requirement requirement;
    std::string asked = "any version";
    if (!args.empty()) {
        std::optional<Requirement> parsed;
        if (args.size() == 2 && args[0] == "-v")
            parsed = parsePattern(args[1]);
        if (!parsed) {
            sys::ChildResult result;
            result.exitStatus = 2;
            std::string words;
            for (const std::string &arg : args)
                words += " " + arg;
            result.standardError = "Unable to interpret the arguments:" + words +
                                   " (this stand-in for java_home answers only -v VERSION)\n";
            return result;
        }
        requirement = *parsed;
        asked = "version \"" + args[1] + "\"";
    }

    const JavaHome *best = nullptr;
    std::vector<JavaHome> homes = installedJdks(folders);
    for (const JavaHome &home : homes)
        if (matches(home, requirement) && (!architecture || hasSliceFor(home, *architecture)) &&
            (!best || best->numbers < home.numbers))
            best = &home;
    if (!best)
        return unable(architecture ? asked + " and architecture \"" + *architecture + "\"" : asked);
    sys::ChildResult result;
    result.exitStatus = 0;
    result.standardOutput = best->path + "\n";
    return result;
}

sys::ChildResult answerPlugInJava(const std::vector<std::string> &args,
                                  const std::optional<std::string> &javaOnPath,
                                  const std::string &fallback) {
    if (args != std::vector<std::string>{"-version"})
        throw std::runtime_error("The stand-in for " + std::string(kPlugInJavaPath) +
                                 " answers only -version");
    std::string java = javaOnPath.value_or(fallback);
    auto real = realPath(java);
    if (!real || !isExecutableFile(*real))
        throw std::runtime_error("No default java: none on PATH and none at " + fallback);
    std::string bin = parentFolder(*real);
    if (lastComponent(bin) != "bin")
        throw std::runtime_error("The default java " + *real +
                                 " is not in the bin folder of a Java home");
    std::string home = parentFolder(bin);
    // A Java 8 JRE inside a JDK has its release file in the JDK's home above it.
    std::optional<std::string> version = releaseVersionOf(home);
    if (!version && lastComponent(home) == "jre")
        version = releaseVersionOf(parentFolder(home));
    if (!version)
        throw std::runtime_error("The Java home " + home + " of the default java has no " +
                                 formats::kJavaReleaseFile + " file naming its version");
    sys::ChildResult result;
    result.exitStatus = 0;
    result.standardError = "java version \"" + *version + "\"\n    java.home = " + home + "\n";
    return result;
}

std::optional<sys::ChildResult> answerJavaToolStandIn(const std::string &path,
                                                      const std::vector<std::string> &args) {
    const bool javaHome = path == kJavaHomeToolPath;
    if (!javaHome && path != kPlugInJavaPath)
        return std::nullopt;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return std::nullopt;
    if (javaHome)
        return answerJavaHome(args, javaHomeFolders());
    return answerPlugInJava(args, sys::findExecutableOnPath("java"));
}

} // namespace platform::posix
