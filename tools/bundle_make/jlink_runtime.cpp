#include "tools/bundle_make/jlink_runtime.hpp"

#include "tools/bundle_make/jar_modules.hpp"
#include "tools/bundle_make/messages.hpp"
#include "tools/bundle_make/staging_folder.hpp"
#include "tools/bundle_make/stoppable_run.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

std::string trimmed(const std::string &text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// A JDK of this version or later can link a runtime from its own image, without jmods/.
constexpr int kFirstLinkableRuntimeVersion = 24;

fs::path tool(const RunnableRuntime &jdk, const std::string &name) {
    fs::path path = jdk.home / "bin" / name;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        throw UsageError("--jlink runs the JDK's own " + name + ", and " + path.string() +
                         " is not there: give a JDK (not a runtime made for one "
                         "application) with --runtime.");
    return path;
}

std::vector<std::string> jdepsCommand(const fs::path &jdeps, const RunnableRuntime &jdk,
                                      const std::vector<fs::path> &jars, bool ignoreMissing) {
    std::vector<std::string> argv = {jdeps.string(), "--print-module-deps"};
    if (ignoreMissing)
        argv.emplace_back("--ignore-missing-deps");
    argv.insert(argv.end(), {"--multi-release", std::to_string(jdk.majorVersion)});
    for (const fs::path &jar : jars)
        argv.push_back(jar.string());
    return argv;
}

// jdeps's report of missing classes: a line naming the jar, then one indented line per
// class that refers to a missing one ("   a.App  -> dep.Dep  not found"). The warning
// names each jar that refers to missing classes with the packages they would be in,
// which tell the jar to add; --verbose lists every reference.
void warnOfMissingClasses(const std::string &report) {
    struct JarReferences {
        std::string jar;
        std::size_t count = 0;
        std::map<std::string, std::set<std::string>> missingByPackage;
        std::map<std::string, std::size_t> referencesByPackage;
        std::vector<std::string> references;
    };
    std::vector<JarReferences> jars;
    std::size_t count = 0;
    for (const std::string &line : lines(report)) {
        if (line.ends_with("not found") && line.starts_with(" ")) {
            std::istringstream words(line);
            std::string from;
            std::string arrow;
            std::string missing;
            words >> from >> arrow >> missing;
            if (jars.empty())
                jars.emplace_back().jar = "the jars";
            JarReferences &jar = jars.back();
            ++jar.count;
            ++count;
            const std::size_t dot = missing.rfind('.');
            const std::string package =
                dot == std::string::npos ? "(no package)" : missing.substr(0, dot);
            jar.missingByPackage[package].insert(missing);
            ++jar.referencesByPackage[package];
            jar.references.push_back(from + " -> " + missing);
        } else if (line.ends_with(".jar") && !line.starts_with(" ")) {
            jars.emplace_back().jar = trimmed(line);
        }
    }
    constexpr std::size_t kPackagesShown = 4;
    std::string text = std::to_string(count) + (count == 1 ? " reference" : " references") +
                       " to classes that no jar provides are passed over, as the JVM passes "
                       "them over until they are used; if the application uses them, add the "
                       "jars that provide them:";
    for (const JarReferences &jar : jars) {
        if (jar.count == 0)
            continue;
        // The packages most referred to first: they tell the jar to add.
        std::vector<std::pair<std::string, std::size_t>> byReferences;
        for (const auto &[package, references] : jar.referencesByPackage)
            byReferences.emplace_back(package, references);
        std::stable_sort(byReferences.begin(), byReferences.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        std::string packages;
        for (std::size_t i = 0; i < byReferences.size() && i < kPackagesShown; ++i) {
            const std::size_t classes = jar.missingByPackage.at(byReferences[i].first).size();
            packages += (packages.empty() ? "" : ", ") + byReferences[i].first + " (" +
                        std::to_string(classes) + (classes == 1 ? " class)" : " classes)");
        }
        if (byReferences.size() > kPackagesShown)
            packages +=
                ", and " + std::to_string(byReferences.size() - kPackagesShown) + " more packages";
        text += "\n  " + jar.jar + ": " + std::to_string(jar.count) +
                (jar.count == 1 ? " reference" : " references") + ", to " + packages;
    }
    if (isVerbose()) {
        for (const JarReferences &jar : jars)
            for (const std::string &reference : jar.references)
                text += "\n    " + jar.jar + ": " + reference;
    } else {
        text += "\n  (--verbose lists every reference)";
    }
    warn(text);
}

// "Module java.activation not found, required by x": the jar that declares x.
[[noreturn]] void refuseUnresolvedModule(const std::string &message, const RunnableRuntime &jdk,
                                         const std::vector<fs::path> &jars) {
    const std::string marker = "Module ";
    const std::string by = ", required by ";
    const std::size_t at = message.find(marker);
    const std::size_t byAt = message.find(by, at == std::string::npos ? 0 : at);
    std::string missing;
    std::string requiredBy;
    if (at != std::string::npos && byAt != std::string::npos) {
        std::istringstream(message.substr(at + marker.size())) >> missing;
        std::istringstream(message.substr(byAt + by.size())) >> requiredBy;
    }
    std::string declaring;
    for (const fs::path &jar : jars)
        if (!requiredBy.empty() && jarModuleName(jdk.home, jdk.majorVersion, jar) == requiredBy)
            declaring = jar.string();
    throw UsageError("--jlink: the module " + missing + " is required by " +
                     (declaring.empty() ? "the module " + requiredBy
                                        : declaring + " (module " + requiredBy + ")") +
                     " and neither the JDK nor any jar provides it. Give it with "
                     "--add-modules if the JDK has it under another name, add the jar that "
                     "provides it, or leave " +
                     (declaring.empty() ? "that jar" : fs::path(declaring).filename().string()) +
                     " out.");
}

std::vector<std::string> modulesOfJars(const RunnableRuntime &jdk,
                                       const std::vector<fs::path> &classPath) {
    const fs::path jdeps = tool(jdk, "jdeps");
    if (classPath.empty())
        return {"java.base"};
    progress("finding the modules the jars need (jdeps)");
    // jdeps resolves a modular jar's `requires`, which the class path never does: a jar
    // requiring java.activation (no JDK since 11 has it) would stop it. It reads such
    // jars from copies that hide their module descriptors instead.
    const StagingFolder scratch(fs::temp_directory_path() / "bundle-make-jdeps");
    std::vector<fs::path> jars;
    for (const fs::path &jar : classPath)
        jars.push_back(classPathView(jar, scratch.path()).value_or(jar));
    sys::ChildResult result = runStoppable(jdepsCommand(jdeps, jdk, jars, false));
    const std::string all = result.standardOutput + result.standardError;
    if (result.exitStatus != 0 && all.find("Missing dependencies") != std::string::npos) {
        warnOfMissingClasses(all);
        result = runStoppable(jdepsCommand(jdeps, jdk, jars, true));
    }
    const std::string output = result.standardOutput + result.standardError;
    if (output.find("not found, required by") != std::string::npos)
        refuseUnresolvedModule(output, jdk, classPath);
    if (result.exitStatus != 0) {
        // What jdeps says, without the stack trace of its exception.
        std::string said;
        for (const std::string &line : lines(output))
            if (!line.starts_with("\tat ") && !line.starts_with("\t..."))
                said += line + "\n";
        throw UsageError("--jlink: " + jdeps.string() + " could not list the modules the jars " +
                         "need:\n" + lastLines(said, 8));
    }
    // The list is the last line of standard output; warnings may stand before it.
    std::vector<std::string> found = splitModuleList(lastLines(result.standardOutput, 1));
    if (found.empty())
        found.emplace_back("java.base");
    return found;
}

std::set<std::string> modulesOfJdk(const RunnableRuntime &jdk) {
    sys::ChildResult result = runStoppable({(jdk.home / "bin/java").string(), "--list-modules"});
    std::set<std::string> modules;
    for (const std::string &line : lines(result.standardOutput)) {
        std::string name = trimmed(line.substr(0, line.find('@')));
        if (!name.empty())
            modules.insert(name);
    }
    return modules;
}

// What desktop work loads as services, which jdeps cannot see: TLS with elliptic-curve
// ciphers (a module of its own before Java 22), locale data for users whose language is
// not English, the extra character sets, and the zip file system.
std::vector<std::string> serviceModules(int majorVersion) {
    std::vector<std::string> modules = {"jdk.localedata", "jdk.charsets", "jdk.zipfs"};
    if (majorVersion < 22)
        modules.emplace_back("jdk.crypto.ec");
    return modules;
}

// The module image zipped: a third of its size (Ant on Temurin 25: 65 MB to 28 MB), for
// a few milliseconds of start-up at most, with the start-up cache in use or not. Java 21
// and later name the zip level (zip-6 is what level 2 was); Java 17 knows 0, 1 and 2.
std::string compressionOption(const std::string &plugins) {
    return plugins.find("zip-[0-9]") != std::string::npos ? "--compress=zip-6" : "--compress=2";
}

void addLibjliEntry(const fs::path &home) {
    const fs::path entry = home / "lib/jli/libjli.dylib";
    if (fs::exists(fs::symlink_status(entry)))
        return;
    for (const char *place : {"lib/libjli.so", "lib/jli/libjli.so", "lib/libjli.dylib"}) {
        const fs::path library = home / place;
        if (fs::is_regular_file(library)) {
            fs::create_directories(entry.parent_path());
            fs::create_symlink(library.lexically_relative(entry.parent_path()), entry);
            return;
        }
    }
    throw std::runtime_error("jlink made a runtime without libjli in " + home.string() + ".");
}

} // namespace

std::vector<std::string> splitModuleList(const std::string &text) {
    std::vector<std::string> modules;
    std::istringstream in(text);
    std::string name;
    while (std::getline(in, name, ','))
        if (!trimmed(name).empty())
            modules.push_back(trimmed(name));
    return modules;
}

LeanRuntimePlan planLeanRuntime(const RunnableRuntime &jdk, const std::vector<fs::path> &jars,
                                const std::vector<std::string> &addedModules) {
    LeanRuntimePlan plan;
    plan.jdk = jdk;
    const fs::path jlink = tool(jdk, "jlink");
    std::error_code error;
    if (jdk.majorVersion < kFirstLinkableRuntimeVersion &&
        !fs::is_directory(jdk.home / "jmods", error))
        throw UsageError("--jlink links the lean runtime from the JDK's jmods/ folder, and " +
                         (jdk.home / "jmods").string() + " is not there (Debian: openjdk-" +
                         std::to_string(jdk.majorVersion) +
                         "-jmods); only a JDK of Java 24 or later can link without it.");
    std::set<std::string> chosen;
    for (const std::string &module : modulesOfJars(jdk, jars))
        chosen.insert(module);
    const std::set<std::string> available = modulesOfJdk(jdk);
    for (const std::string &module : serviceModules(jdk.majorVersion))
        if (available.contains(module))
            chosen.insert(module);
    for (const std::string &module : addedModules) {
        if (!available.empty() && !available.contains(module))
            throw UsageError("--add-modules " + module + ": the JDK " + jdk.home.string() +
                             " has no such module (java --list-modules lists them).");
        chosen.insert(module);
    }
    plan.modules.assign(chosen.begin(), chosen.end());
    sys::ChildResult plugins = runStoppable({jlink.string(), "--list-plugins"});
    plan.jlinkMakesClassData =
        plugins.standardOutput.find("--generate-cds-archive") != std::string::npos;
    plan.compression = compressionOption(plugins.standardOutput);
    return plan;
}

void makeLeanRuntime(const LeanRuntimePlan &plan, const fs::path &home) {
    std::string modules;
    for (const std::string &module : plan.modules)
        modules += (modules.empty() ? "" : ",") + module;
    std::vector<std::string> argv = {(plan.jdk.home / "bin/jlink").string(),
                                     "--add-modules",
                                     modules,
                                     "--strip-debug",
                                     "--no-header-files",
                                     "--no-man-pages",
                                     plan.compression};
    if (plan.jlinkMakesClassData)
        argv.emplace_back("--generate-cds-archive");
    argv.insert(argv.end(), {"--output", home.string()});
    progress("making the lean runtime of " + std::to_string(plan.modules.size()) +
             " modules (jlink" +
             (plan.jlinkMakesClassData ? ", with its class-data archive)" : ")"));
    sys::ChildResult linked = runStoppable(argv);
    if (linked.exitStatus != 0)
        throw std::runtime_error("jlink could not make the lean runtime:\n" +
                                 lastLines(linked.standardOutput + linked.standardError, 8));
    if (!plan.jlinkMakesClassData) {
        // The JVM starts faster with its default class-data archives, as the JDK has
        // them: one for compressed object pointers, and one for heaps of 32 GB and
        // more, which turn them off (without it, such a start takes 1.5 times as long
        // on Java 17). A runtime that cannot make them still works without them.
        progress("writing the lean runtime's class-data archives");
        const std::string java = (home / "bin/java").string();
        runStoppable({java, "-Xshare:dump"});
        runStoppable({java, "-XX:-UseCompressedOops", "-Xshare:dump"});
    }
    addLibjliEntry(home);
}

} // namespace bundle_make
