#include "tools/bundle_inspect/problems.hpp"

#include "command/options.hpp"
#include "core/info_values.hpp"
#include "formats/info_keys.hpp"
#include "formats/jar_manifest.hpp"
#include "formats/path_placeholders.hpp"
#include "sys/path_text.hpp"
#include "sys/restrict_false_positive.hpp"
#include "tools/bundle_files/cache_inputs.hpp"
#include "tools/bundle_inspect/links_leaving.hpp"
#include "tools/bundle_inspect/placeholders.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace inspect {

namespace {

using platform::FileKind;

class Checker {
  public:
    Checker(const core::LaunchState &state, platform::Platform &provider)
        : state_(state), provider_(provider) {}

    std::vector<Problem> run() {
        readInfo();
        if (info_) {
            check("value-kind", {}, [this] { checkKinds(); });
            workingDirectory_ = attempt([this] { return workingDirectory(); });
            check("working-directory", formats::info_key::WorkingDirectory,
                  [this] { checkWorkingDirectory(); });
            check("class-path", formats::info_key::JVMClassPath, [this] { checkClassPath(); });
            check("class-path", {}, [this] { checkClassPathOptions(); });
            check("jnlp-runtime", formats::info_key::JVMJNLPLauncher,
                  [this] { checkJnlpRuntime(); });
            check("executable", formats::info_key::CFBundleExecutable,
                  [this] { checkExecutable(); });
            check("user-defaults", formats::info_key::JVMDefaultOptions,
                  [this] { checkUserDefaults(); });
            check("blank-option", {}, [this] { checkBlankOptions(); });
            check("manifest-class-path", {}, [this] { checkManifestClassPaths(); });
        }
        check("link-out-of-bundle", {}, [this] { checkLinksLeavingBundle(); });
        check("failure-text", {}, [this] { checkFailureTexts(); });
        check("start-up-cache", {}, [this] {
            for (std::string &problem : bundle_files::changedCacheInputs(bundle()))
                add(std::move(problem));
            for (const std::string &leftOut : state_.startupCachesLeftOut)
                add(leftOut);
        });
        return problems_;
    }

  private:
    // What a problem is about beyond the check's kind and key.
    struct About {
        std::optional<std::string> key = {}; // in place of the check's own
        std::optional<std::string> entry = {};
    };
    void add(About about, std::string text) {
        problems_.push_back(
            {kind_, about.key ? about.key : key_, std::move(about.entry), std::move(text)});
    }
    void add(std::string text) { add({}, std::move(text)); }

    // Runs one check, its problems of that kind and, unless they say otherwise, about
    // that key.
    template <typename F> void check(const char *kind, std::optional<std::string> key, F run) {
        kind_ = kind;
        key_ = std::move(key);
        attempt(run);
        kind_ = "other";
        key_.reset();
    }

    // A check that meets a key of the wrong kind stops quietly: checkKinds reports it.
    template <typename F> auto attempt(F check) -> decltype(check()) {
        try {
            return check();
        } catch (const std::exception &) {
            return decltype(check())();
        }
    }

    std::string bundle() const { return bundlePath_; }
    std::string javaDirectory() const { return bundle() + "/Contents/Java"; }

    void readInfo() {
        try {
            bundlePath_ = provider_.bundlePath();
            info_ = provider_.infoDictionary();
        } catch (const std::exception &) {
            // The launch reports why the Info.plist cannot be read.
        }
    }

    void checkKinds() {
        for (const formats::InfoKey &key : formats::kInfoKeys)
            if (std::optional<std::string> problem = core::valueKindProblem(*info_, key))
                add({.key = key.name}, std::move(*problem));
    }

    // The folder the launcher changes to, as it computes it; absent when that is not
    // a fixed absolute folder.
    std::optional<std::string> workingDirectory() {
        std::optional<std::string> configured =
            core::infoText(*info_, formats::info_key::WorkingDirectory);
        std::string folder =
            configured ? formats::expandAppRoot(*configured, bundle()) : provider_.homeDirectory();
        if (folder.empty() || folder.front() != '/')
            return std::nullopt;
        return folder;
    }

    void checkWorkingDirectory() {
        std::optional<std::string> configured =
            core::infoText(*info_, formats::info_key::WorkingDirectory);
        // Absent: the user's home folder. "." keeps the folder the launcher is started
        // from, as a command-line tool wants.
        if (!configured || *configured == formats::kStartFolder)
            return;
        std::string folder = formats::expandAppRoot(*configured, bundle());
        const std::string stays = ": the launcher stays in the folder it was started from.";
        if (folder.starts_with("~"))
            add({.entry = folder}, "WorkingDirectory '" + *configured +
                                       "' begins with a tilde, which the launcher does not expand" +
                                       stays);
        else if (folder.empty() || folder.front() != '/')
            add({.entry = folder},
                "WorkingDirectory '" + *configured +
                    "' is relative: it is taken from whatever folder the launcher is started in.");
        else if (provider_.fileKind(folder) != FileKind::Directory)
            add({.entry = folder}, "WorkingDirectory " + folder + " is not a folder" + stays);
    }

    void checkClassPath() {
        std::optional<std::string> jarLauncher =
            core::infoText(*info_, formats::info_key::JVMJARLauncher);
        const bool jnlp = info_->contains(formats::info_key::JVMJNLPLauncher);
        if (jarLauncher) {
            std::string jar = sys::appendPathComponent(javaDirectory(), *jarLauncher);
            FileKind kind = provider_.fileKind(jar);
            if (kind == FileKind::Missing)
                add({.key = formats::info_key::JVMJARLauncher, .entry = jar},
                    "JVMJARLauncher names " + jar + ", which does not exist.");
            else if (kind == FileKind::Directory)
                add({.key = formats::info_key::JVMJARLauncher, .entry = jar},
                    "JVMJARLauncher names " + jar + ", which is a folder, not a jar.");
            if (info_->contains(formats::info_key::JVMClassPath))
                add("JVMClassPath is not used: with JVMJARLauncher the class path is that jar "
                    "alone.");
            return;
        }
        if (auto entries = core::infoTextList(*info_, formats::info_key::JVMClassPath)) {
            for (std::size_t i = 0; i < entries->size(); ++i)
                checkClassPathEntry((*entries)[i], i);
            checkEmptyClassPath();
            return;
        }
        std::optional<std::vector<std::string>> names =
            provider_.directoryContents(javaDirectory());
        if (!names) {
            add({.entry = javaDirectory()},
                javaDirectory() +
                    " cannot be listed, and the class path is to be made from it: the launch stops "
                    "with JavaDirectoryNotFound.");
            return;
        }
        if (jnlp)
            return;
        bool anyJar = false;
        for (const std::string &name : *names)
            anyJar = anyJar || (name.size() > 4 && name.ends_with(".jar"));
        if (!anyJar && provider_.fileKind(javaDirectory() + "/Classes") != FileKind::Directory)
            add({.entry = javaDirectory()}, "The class path is empty: " + javaDirectory() +
                                                " holds no .jar file and no Classes folder.");
    }

    // An entry may hold several elements joined by ":"; the launcher leaves the empty
    // ones out, which the JVM would take for its working directory.
    void checkClassPathEntry(const std::string &entry, std::size_t index) {
        const std::string expanded = formats::expandAppRoot(entry, bundle());
        const std::string where = "JVMClassPath[" + std::to_string(index) + "]";
        const std::string leftOut = ": the launcher leaves it out, since an empty class path "
                                    "element would be the working directory.";
        if (expanded.empty())
            add({.entry = entry}, where + " is empty" + leftOut);
        else if (hasEmptyElement(expanded))
            add({.entry = entry}, where + " ('" + entry + "') holds an empty element" + leftOut);
        for (const std::string &element : sys::classPathElements(expanded))
            checkClassPathElement(element, entry);
    }

    void checkClassPathElement(const std::string &element, const std::string &entry) {
        std::string path = element;
        if (path.front() != '/') {
            // The JVM takes a relative entry from its working directory.
            if (!workingDirectory_)
                return;
            path = sys::appendPathComponent(*workingDirectory_, element);
        }
        if (provider_.fileKind(path) != FileKind::Missing)
            return;
        std::string shown = path == entry ? path : path + " (written as '" + entry + "')";
        if (path.ends_with(".jar"))
            add({.entry = path}, "The jar " + shown + " named in JVMClassPath does not exist.");
        else
            add({.entry = path},
                "The class path entry " + shown + " from JVMClassPath does not exist.");
    }

    // JVMClassPath that names nothing leaves the class path empty, which the JVM reads
    // as its working directory, unless the application starts from a module.
    void checkEmptyClassPath() {
        if (!state_.classPath || *state_.classPath != "-Djava.class.path=" || startsAModule())
            return;
        add("The class path is empty: JVMClassPath names nothing, and the JVM then loads "
            "classes from its working directory.");
    }

    bool startsAModule() const {
        std::vector<const core::Entry *> entries;
        for (const core::Entry &entry : state_.options)
            entries.push_back(&entry);
        for (const core::Entry &entry : state_.defaultOptions)
            entries.push_back(&entry);
        if (state_.mainClass)
            entries.push_back(&*state_.mainClass);
        return std::any_of(entries.begin(), entries.end(), [](const core::Entry *entry) {
            return entry->text == "-m" || entry->text == "--module" ||
                   entry->text.starts_with("--module=");
        });
    }

    // A class path the options give the JVM themselves, with an empty element in it.
    void checkClassPathOptions() {
        for (const std::vector<core::Entry> *list : {&state_.options, &state_.defaultOptions})
            for (std::size_t i = 0; i < list->size(); ++i) {
                const std::string &text = (*list)[i].text;
                std::optional<std::string> value;
                if ((text == "-cp" || text == "-classpath" || text == "--class-path") &&
                    i + 1 < list->size())
                    value = (*list)[i + 1].text;
                for (const char *prefix : {"--class-path=", "-Djava.class.path="})
                    if (text.starts_with(prefix))
                        value = text.substr(std::string(prefix).size());
                if (value && hasEmptyElement(*value))
                    add({.key = list == &state_.options ? formats::info_key::JVMOptions
                                                        : formats::info_key::JVMDefaultOptions,
                         .entry = *value},
                        "The class path '" + *value + "' of " + (*list)[i].source.detail +
                            " has an empty element, which the JVM takes for its working "
                            "directory.");
            }
    }

    static bool hasEmptyElement(const std::string &classPath) {
        return classPath.empty() || classPath.front() == ':' || classPath.back() == ':' ||
               classPath.find("::") != std::string::npos;
    }

    // The jars the class path starts from, as absolute paths of files that exist.
    std::vector<fs::path> classPathJars() {
        std::vector<fs::path> jars;
        auto take = [&jars](const fs::path &path) {
            std::error_code error;
            if (path.string().ends_with(".jar") && fs::is_regular_file(path, error))
                jars.push_back(path);
        };
        if (auto jarLauncher = core::infoText(*info_, formats::info_key::JVMJARLauncher)) {
            take(fs::path(javaDirectory()) / *jarLauncher);
        } else if (auto entries = core::infoTextList(*info_, formats::info_key::JVMClassPath)) {
            for (const std::string &entry : *entries)
                for (const std::string &path :
                     sys::classPathElements(formats::expandAppRoot(entry, bundle())))
                    if (path.front() == '/')
                        take(path);
        } else if (auto names = provider_.directoryContents(javaDirectory())) {
            std::sort(names->begin(), names->end());
            for (const std::string &name : *names)
                take(fs::path(javaDirectory()) / name);
        }
        return jars;
    }

    // The JVM follows each jar's manifest Class-Path, relative to the jar's folder, and
    // the manifests of the jars it names in turn: each jar named is opened right after
    // the jar that names it, ahead of the class path entries after that jar. A system
    // copy named by its absolute path that is opened before the bundled jar of the same
    // name shadows the bundled one on every machine that has it. Each file is opened
    // once, known by its device and inode: names through folder links that lead back
    // ("d1/a.jar" with d1 -> .) are new texts for the same file, as many as a loop
    // allows.
    void checkManifestClassPaths() {
        constexpr std::size_t kShown = 20;
        std::size_t found = 0;
        const auto report = [&](std::string problem) {
            if (++found <= kShown)
                add(std::move(problem));
        };
        std::vector<fs::path> opened;
        std::set<FileIdentity> seen;
        std::set<fs::path> seenMissing;
        struct SystemCopy {
            std::string where;
            fs::path path;
        };
        std::vector<SystemCopy> systemCopies;
        auto open = [&](auto &self, const fs::path &jar) -> void {
            const std::optional<FileIdentity> identity = fileIdentity(jar);
            if (identity ? !seen.insert(*identity).second : !seenMissing.insert(jar).second)
                return;
            opened.push_back(jar);
            std::error_code error;
            if (!fs::is_regular_file(jar, error))
                return;
            std::optional<std::string> manifest;
            try {
                manifest = formats::readJarManifest(jar);
            } catch (const std::exception &) {
                return; // not a zip: the JVM says so when it opens it
            }
            if (!manifest)
                return;
            const bool inBundle = isWithin(jar, bundle());
            for (const std::string &entry : formats::manifestClassPath(*manifest)) {
                const std::string where =
                    "The manifest of " + jar.string() + " names '" + entry + "' in its Class-Path";
                if (formats::isAbsoluteClassPathEntry(entry)) {
                    if (!inBundle)
                        continue; // a system jar naming others: not the bundle's doing
                    if (entry.starts_with("/")) {
                        systemCopies.push_back({where, fs::path(entry).lexically_normal()});
                        self(self, fs::path(entry).lexically_normal());
                    } else {
                        report(where + ", an absolute place outside the bundle: it is there "
                                       "only on machines that have it.");
                    }
                    continue;
                }
                // The JVM resolves the entry as a URL against the jar's, ".." by the text;
                // where that leads is then the file system's business (links followed).
                const fs::path named = (jar.parent_path() / entry).lexically_normal();
                if (!fs::exists(named, error)) {
                    if (inBundle)
                        report(where + ", and " + named.string() + " does not exist.");
                    continue;
                }
                const fs::path reached = fs::canonical(named, error);
                if (inBundle && !error && !isInsideFolder(bundleRoot(), reached)) {
                    report(where + ", which leads out of the bundle, to " + reached.string() +
                           ": it is there only on machines that have it.");
                    continue;
                }
                self(self, named);
            }
        };
        for (const fs::path &jar : classPathJars())
            open(open, jar);
        auto position = [&opened](const fs::path &jar) {
            return std::find(opened.begin(), opened.end(), jar) - opened.begin();
        };
        for (const SystemCopy &copy : systemCopies) {
            std::optional<fs::path> bundled;
            for (const fs::path &jar : opened)
                if (isWithin(jar, bundle()) && jar.filename() == copy.path.filename())
                    bundled = jar;
            std::error_code error;
            const bool here = fs::exists(copy.path, error);
            if (!bundled)
                report(copy.where + ", an absolute place outside the bundle: it is there only "
                                    "on machines that have it.");
            else if (position(copy.path) < position(*bundled))
                report(copy.where + ": on machines that have it (this one " +
                       (here ? "does" : "does not") +
                       "), the JVM loads that copy ahead of the bundled " + bundled->string() +
                       ", which it shadows; put the bundled jar before the jars whose manifests "
                       "name it in JVMClassPath.");
        }
        if (found > kShown)
            add(std::to_string(found - kShown) +
                " more manifest Class-Path entries are absolute, missing, shadowed or lead out "
                "of the bundle.");
    }

    // The bundle's canonical path; the bundle path itself when it has none.
    fs::path bundleRoot() const {
        std::error_code error;
        fs::path root = fs::canonical(bundle(), error);
        return error ? fs::path(bundle()) : root;
    }

    bool isWithin(const fs::path &path, const std::string &folder) const {
        const std::string text = path.lexically_normal().string();
        return text.starts_with(folder + "/");
    }

    using FileIdentity = std::pair<dev_t, ino_t>;

    // The file a path names (links followed), absent when there is none.
    static std::optional<FileIdentity> fileIdentity(const fs::path &path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0)
            return std::nullopt;
        return FileIdentity{info.st_dev, info.st_ino};
    }

    // A link that leads out of the bundle works only on machines that have what it
    // leads to.
    void checkLinksLeavingBundle() {
        constexpr std::size_t kShown = 10;
        std::error_code error;
        const fs::path root = fs::canonical(bundle(), error);
        if (error)
            return;
        const LinksLeaving found = findLinksLeaving(root.string(), kShown);
        for (const auto &[link, reached] : found.links)
            add({.entry = link}, "The link " + link + " leads out of the bundle, to " + reached +
                                     ": the bundle works only where that is.");
        if (found.count > kShown)
            add(std::to_string(found.count - kShown) + " more links lead out of the bundle.");
        for (const auto &[folder, why] : found.unlisted)
            add({.entry = folder}, "The folder " + folder + " cannot be listed (" + why +
                                       "): links in it that lead out of the bundle are not found.");
        if (found.unlistedCount > kShown)
            add(std::to_string(found.unlistedCount - kShown) + " more folders cannot be listed.");
    }

    void checkJnlpRuntime() {
        const std::optional<std::string> home =
            state_.runtimeHome ? state_.runtimeHome : state_.runtimePath;
        if (!info_->contains(formats::info_key::JVMJNLPLauncher) || !home)
            return;
        std::string deployJar = sys::appendPathComponent(*home, "lib/deploy.jar");
        if (provider_.fileKind(deployJar) != FileKind::File)
            add({.entry = deployJar}, "JNLP mode needs " + deployJar +
                                          ", which is not there: the JNLP launcher class lives in "
                                          "the deploy.jar of Java 8 "
                                          "and older runtimes.");
    }

    void checkExecutable() {
        std::optional<std::string> executable =
            core::infoText(*info_, formats::info_key::CFBundleExecutable);
        std::string path = bundle() + "/Contents/MacOS/" + executable.value_or("");
        if (executable && (executable->empty() || provider_.fileKind(path) != FileKind::File))
            add({.entry = path}, "CFBundleExecutable names " + path + ", which is not there.");
        else if (!executable && provider_.fileKind(provider_.executablePath()) != FileKind::File)
            add("The bundle has no executable in " + bundle() + "/Contents/MacOS.");
    }

    // The user's overrides of the default options that the launch passes over: they
    // are the user's own data, so the launch goes on without them.
    void checkUserDefaults() {
        const std::optional<formats::Dictionary> defaults =
            core::infoTextDictionary(*info_, formats::info_key::JVMDefaultOptions);
        if (!defaults)
            return;
        std::optional<std::string> identifier = provider_.bundleIdentifier();
        if (!identifier) {
            add({.key = formats::info_key::CFBundleIdentifier},
                "The bundle has no CFBundleIdentifier text, so the user's defaults for "
                "JVMDefaultOptions are not read.");
            return;
        }
        // GCC 12 at -O3 reports a false -Wrestrict here (restrict_false_positive.hpp).
        BL_RESTRICT_FALSE_POSITIVE_BEGIN
        const std::string outer = "/" + formats::replaceAll(*identifier, ".", "/") + "/";
        BL_RESTRICT_FALSE_POSITIVE_END
        std::optional<formats::Dictionary> stored = provider_.userDefaultsDictionary(
            outer, command::jvmOptionsInTheJvmsOrder(state_, *defaults, provider_));
        const formats::Value *inner = stored ? stored->find("JVMOptions/") : nullptr;
        if (inner && !inner->asDictionary()) {
            add("The user's defaults hold " + outer + "JVMOptions/ as " +
                formats::kindName(*inner) + ", not a dictionary; the launcher passes it over.");
            return;
        }
        if (inner)
            for (const auto &[key, value] : inner->asDictionary()->entries()) {
                if (!value.asString())
                    add("The user's defaults hold " + outer + "JVMOptions/" + key + " as " +
                        formats::kindName(value) + ", not a text; the launcher passes it over.");
                else if (isBlank(*value.asString()))
                    add("The user's defaults hold " + outer + "JVMOptions/" + key + " as " +
                        blankOption(*value.asString()));
            }
    }

    // An option that is empty or only white space reaches the JVM as an entry that
    // does not begin with "-", which it takes for the main class: it fails with "Could
    // not find or load main class".
    static bool isBlank(const std::string &option) {
        return option.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
    }
    static std::string blankOption(const std::string &option) {
        return std::string(option.empty() ? "an empty text" : "a text of white space only") +
               ": the JVM takes it for the main class and stops with \"Could not find or load "
               "main class\".";
    }

    void checkBlankOptions() {
        if (auto options = core::infoTextList(*info_, formats::info_key::JVMOptions))
            for (std::size_t i = 0; i < options->size(); ++i)
                if (isBlank((*options)[i]))
                    add({.key = formats::info_key::JVMOptions}, "Entry " + std::to_string(i + 1) +
                                                                    " of JVMOptions is " +
                                                                    blankOption((*options)[i]));
        if (auto defaults = core::infoTextDictionary(*info_, formats::info_key::JVMDefaultOptions))
            for (const auto &[key, value] : defaults->entries())
                if (isBlank(*value.asString()))
                    add({.key = formats::info_key::JVMDefaultOptions, .entry = key},
                        "The JVMDefaultOptions entry " + key + " is " +
                            blankOption(*value.asString()));
    }

    void checkFailureTexts() {
        try {
            for (const char *key : formats::kFailureKeys)
                if (provider_.localizedString(key) == key)
                    add({.key = key}, "The strings have no text for " + std::string(key) +
                                          ": a user would see the bare key.");
            for (const char *key : formats::kFormatFailureKeys) {
                std::string text = provider_.localizedString(key);
                if (text == key)
                    continue;
                std::size_t count = countIntegerPlaceholders(text);
                if (count == 0)
                    add({.key = key},
                        "The text of " + std::string(key) + " ('" + text +
                            "') has no integer placeholder such as %d for the version.");
                else if (count > 1)
                    add({.key = key},
                        "The text of " + std::string(key) + " ('" + text + "') has " +
                            std::to_string(count) +
                            " integer placeholders; only the first is filled with the version.");
            }
        } catch (const std::exception &unreadable) {
            add(unreadable.what());
        }
    }

    const core::LaunchState &state_;
    platform::Platform &provider_;
    std::string bundlePath_;
    std::optional<formats::Dictionary> info_;
    std::optional<std::string> workingDirectory_;
    std::vector<Problem> problems_;
    const char *kind_ = "other";
    std::optional<std::string> key_;
};

} // namespace

std::vector<Problem> findProblems(const core::LaunchState &state, platform::Platform &provider) {
    return Checker(state, provider).run();
}

} // namespace inspect
