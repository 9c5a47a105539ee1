#include "tools/bundle_make/main_class_check.hpp"

#include "formats/jar_manifest.hpp"
#include "formats/object_file/object_file.hpp"
#include "tools/bundle_make/stoppable_run.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

const std::string kClassSuffix = ".class";

// "org/example/Main.class", or the same for a release of a multi-release jar, as the
// dotted name "org.example.Main"; absent for what is not a class of its own name.
std::optional<std::string> className(std::string entry) {
    if (entry.starts_with("META-INF/versions/")) {
        const std::size_t slash = entry.find('/', std::string("META-INF/versions/").size());
        if (slash == std::string::npos)
            return std::nullopt;
        entry = entry.substr(slash + 1);
    }
    if (!entry.ends_with(kClassSuffix) || entry.size() == kClassSuffix.size() ||
        entry.starts_with("META-INF/"))
        return std::nullopt;
    entry.resize(entry.size() - kClassSuffix.size());
    if (entry.ends_with("module-info") || entry.ends_with("package-info"))
        return std::nullopt;
    std::replace(entry.begin(), entry.end(), '/', '.');
    return entry;
}

// Edits between two names, letters compared without regard to case; stops counting
// once every way is past `bound`.
std::size_t distance(const std::string &a, const std::string &b, std::size_t bound) {
    const std::size_t lengthGap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (lengthGap > bound)
        return bound + 1;
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t smallest = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            const std::size_t next =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = row[j];
            row[j] = next;
            smallest = std::min(smallest, next);
        }
        if (smallest > bound)
            return bound + 1;
    }
    return row[b.size()];
}

std::string simpleName(const std::string &name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

// The class name nearest to `wanted`: one of the same simple name in another package
// first, then the fewest edits; absent when nothing is near.
std::optional<std::string> nearest(const std::string &wanted,
                                   const std::vector<std::string> &names) {
    std::optional<std::string> best;
    std::size_t bestDistance = std::max<std::size_t>(wanted.size() / 2, 3);
    for (const std::string &name : names) {
        if (simpleName(name) == simpleName(wanted) && name.find('$') == std::string::npos)
            return name;
        const std::size_t d = distance(wanted, name, bestDistance);
        if (d < bestDistance || (d == bestDistance && !best)) {
            bestDistance = d;
            best = name;
        }
    }
    return best;
}

// Whether the runtime's modules hold the class, as its own java launcher finds it;
// absent when that cannot be told here (a runtime for another machine).
std::optional<bool> runtimeHasClass(const RuntimeSource &runtime, const std::string &name) {
    const fs::path home =
        runtime.hasContentsHome ? runtime.folder / "Contents/Home" : runtime.folder;
    const fs::path java = home / "bin/java";
    std::error_code error;
    if (!fs::is_regular_file(java, error) ||
        !object_file::isForThisMachine(object_file::describeObjectFile(java.string())))
        return std::nullopt;
    sys::ChildRequest request;
    // A class path that cannot exist, so that only the runtime's modules are searched.
    request.arguments = {java.string(), "--dry-run", "-cp", "/dev/null/none", name};
    request.deadline = std::chrono::seconds(60);
    const sys::ChildResult result = runStoppable(std::move(request));
    const std::string said = result.standardOutput + result.standardError;
    if (result.exitStatus == 0)
        return true;
    if (said.find("Could not find or load main class") != std::string::npos)
        return false;
    return std::nullopt;
}

} // namespace

std::optional<std::string> checkMainClass(const std::string &mainClass,
                                          const std::vector<BundledJar> &jars,
                                          const std::optional<RuntimeSource> &runtime) {
    std::string wanted = mainClass;
    std::replace(wanted.begin(), wanted.end(), '/', '.');
    std::vector<std::string> names;
    std::string jarList;
    for (const BundledJar &jar : jars) {
        std::vector<std::string> entries;
        try {
            entries = formats::readJarEntryNames(jar.source);
        } catch (const std::exception &unreadable) {
            throw UsageError(std::string(unreadable.what()) +
                             " The JVM cannot load classes from it.");
        }
        for (const std::string &entry : entries)
            if (auto name = className(entry)) {
                if (*name == wanted)
                    return jar.name;
                names.push_back(std::move(*name));
            }
        jarList += (jarList.empty() ? "" : ", ") + jar.name;
    }
    std::optional<bool> inRuntime;
    if (runtime) {
        inRuntime = runtimeHasClass(*runtime, wanted);
        if (inRuntime.value_or(true))
            return std::nullopt; // there, or not to be told: the runtime may hold it
    }
    std::string text = "The main class " + mainClass + " is in none of the jars (" +
                       (jarList.empty() ? std::string("none given") : jarList) + ")";
    if (runtime)
        text += " nor in the modules of the runtime " + runtime->folder.string();
    if (mainClass.ends_with(kClassSuffix))
        text += "; name the class without .class";
    if (auto near = nearest(wanted, names))
        text += "; the nearest class there is " + *near;
    else if (names.empty())
        text += "; they hold no classes";
    throw UsageError(text + ".");
}

std::string jarLauncherMainClass(const BundledJar &jarLauncher) {
    std::optional<std::string> manifest;
    try {
        manifest = formats::readJarManifest(jarLauncher.source);
    } catch (const std::exception &unreadable) {
        throw UsageError(std::string(unreadable.what()) + " The JVM cannot load classes from it.");
    }
    std::optional<std::string> mainClass =
        manifest ? formats::manifestAttribute(*manifest, "Main-Class") : std::nullopt;
    if (!mainClass || mainClass->empty())
        throw UsageError("The JAR launcher " + jarLauncher.name +
                         " names no Main-Class in its manifest, so the JVM would not know "
                         "what to start: give --main-class CLASS, with the jar as a --jar.");
    return *mainClass;
}

} // namespace bundle_make
