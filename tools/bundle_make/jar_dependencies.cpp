#include "tools/bundle_make/jar_dependencies.hpp"

#include "formats/jar_manifest.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

// An entry as a path: "file:" URLs as their path; absent for a URL of another scheme,
// which the JVM passes over for a jar opened from a file.
std::optional<std::string> entryPath(const std::string &entry) {
    if (!formats::isAbsoluteClassPathEntry(entry) || entry.starts_with("/"))
        return entry;
    if (!entry.starts_with("file:"))
        return std::nullopt;
    std::string path = entry.substr(5);
    if (path.starts_with("//")) // file://host/path: only the local host's
        path =
            path.substr(path.find('/', 2) == std::string::npos ? path.size() : path.find('/', 2));
    return path;
}

bool isRegularFile(const fs::path &path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A jar named that is on this machine and not given.
struct FoundHere {
    std::string namedBy; // the jar whose manifest names it
    std::string entry;
    fs::path path;
    bool reachableByName = true; // with a JAR launcher: placed as named, it is loaded
    bool direct = false;         // named by the jar that holds the main class
};

class Walk {
  public:
    Walk(const std::vector<BundledJar> &jars, const std::optional<std::string> &jarLauncher,
         const std::optional<std::string> &mainJar, const std::vector<std::string> &leftOut)
        : jars_(jars), jarLauncher_(jarLauncher), mainJar_(mainJar),
          leftOut_(leftOut.begin(), leftOut.end()) {
        for (std::size_t i = 0; i < jars.size(); ++i)
            byName_.emplace(jars[i].name, i);
    }

    JarDependencies run() {
        std::vector<fs::path> pending;
        for (const BundledJar &jar : jars_)
            if (!jarLauncher_ || jar.name == *jarLauncher_)
                pending.push_back(jar.source);
        for (std::size_t next = 0; next < pending.size(); ++next) {
            // A copy: visiting appends to pending, which may move its elements.
            const fs::path jar = pending[next];
            visit(jar, pending);
        }
        if (!nowhere_.empty())
            warnings_.push_back("the jars' manifests name jars that are neither given nor on "
                                "this machine:" +
                                nowhere_ +
                                "\n  if the application needs them, add them with --jar.");
        refuseFoundHere();
        return {order(), warnings_};
    }

  private:
    std::optional<std::size_t> bundledFile(const fs::path &path) const {
        for (std::size_t i = 0; i < jars_.size(); ++i) {
            std::error_code error;
            if (fs::equivalent(jars_[i].source, path, error))
                return i;
        }
        return std::nullopt;
    }

    std::optional<std::size_t> bundledName(const std::string &name) const {
        auto at = byName_.find(name);
        return at == byName_.end() ? std::nullopt : std::optional<std::size_t>(at->second);
    }

    void visit(const fs::path &jar, std::vector<fs::path> &pending) {
        std::error_code error;
        const fs::path real = fs::weakly_canonical(jar, error);
        if (!visited_.insert(error ? jar : real).second)
            return;
        const std::optional<std::size_t> self = bundledFile(jar);
        std::optional<std::string> manifest;
        try {
            manifest = formats::readJarManifest(jar);
        } catch (const std::exception &unreadable) {
            if (self)
                throw UsageError(std::string(unreadable.what()) +
                                 " The JVM cannot load classes from it.");
            return; // a jar not given: what names it is reported already
        }
        if (!manifest)
            return;
        const std::string namedBy = self ? jars_[*self].name : jar.string();
        for (const std::string &entry : formats::manifestClassPath(*manifest)) {
            const std::optional<std::string> path = entryPath(entry);
            if (!path || path->empty())
                continue;
            const bool absolute = path->starts_with("/");
            const fs::path here = absolute ? fs::path(*path).lexically_normal()
                                           : (jar.parent_path() / *path).lexically_normal();
            // The JVM takes a relative entry from the bundled jar's folder,
            // Contents/Java, where bundle-make places every jar by its own name.
            const fs::path inBundle = (fs::path("Contents/Java") / *path).lexically_normal();
            const bool flat = !absolute && inBundle.parent_path() == "Contents/Java";
            std::optional<std::size_t> bundled =
                flat ? bundledName(inBundle.filename().string()) : std::nullopt;
            if (!bundled && (absolute || !jarLauncher_)) {
                bundled = bundledFile(here);
                if (!bundled && absolute)
                    bundled = bundledName(here.filename().string());
                if (bundled && absolute)
                    noteSystemCopy(self, *bundled, here);
            }
            if (bundled) {
                pending.push_back(jars_[*bundled].source);
                continue;
            }
            if (leftOut_.contains(here.filename().string()) || leftOut_.contains(here.string()))
                continue;
            std::error_code folderError;
            if (fs::is_directory(here, folderError)) {
                warnings_.push_back(namedBy + " names the folder " + here.string() +
                                    " in its manifest's Class-Path; bundle-make places jars "
                                    "only, so it is not in the bundle.");
            } else if (isRegularFile(here)) {
                foundHere_.push_back(
                    {namedBy, entry, here, flat, self && jars_[*self].name == mainJar_});
                pending.push_back(here);
            } else {
                nowhere_ += "\n  " + namedBy + " names " + entry +
                            (fs::path(entry) == here ? std::string() : " (" + here.string() + ")");
            }
        }
    }

    // `self` names `bundled` by a system path: the JVM opens the system copy, where
    // there is one, right after `self`.
    void noteSystemCopy(std::optional<std::size_t> self, std::size_t bundled,
                        const fs::path &system) {
        if (jarLauncher_) {
            warnings_.push_back(
                "The manifest of " + (self ? jars_[*self].name : std::string("a jar")) + " names " +
                system.string() + ": on a machine that has it, the JVM loads it " +
                "ahead of the bundled " + jars_[bundled].name +
                ". Give --main-class instead of --jar-launcher, and bundle-make puts the "
                "bundled copy first on the class path.");
            return;
        }
        if (self && *self != bundled)
            before_[*self].push_back(bundled);
    }

    // What the main class's own jar names is refused: the application declares it
    // needs it. What the jars further down the chain name is a warning, since Debian's
    // jars also name the optional dependencies of their own builds.
    void refuseFoundHere() {
        std::vector<FoundHere> direct;
        std::vector<FoundHere> further;
        for (const FoundHere &found : foundHere_)
            (found.direct ? direct : further).push_back(found);
        if (!further.empty())
            warnings_.push_back(
                "the jars' manifests name jars that are on this machine but not given, and "
                "would be missing wherever else the bundle runs:\n" +
                listed(further) + "\n  if the application uses them, add" + jarOptions(further) +
                "; --leave-out NAME keeps this quiet for one it runs without.");
        if (direct.empty())
            return;
        std::string text = "The manifest of " + *mainJar_ +
                           ", which holds the main class, names jars that are on this machine "
                           "but not given, and would be missing wherever else the bundle runs:\n" +
                           listed(direct) + "\nAdd" + jarOptions(direct);
        const bool byNameOnly =
            std::all_of(direct.begin(), direct.end(),
                        [](const FoundHere &found) { return found.reachableByName; });
        if (jarLauncher_ && !byNameOnly)
            text += ", and give --main-class instead of --jar-launcher (a JAR launcher's "
                    "class path reaches only the jars its manifest names relative to it)";
        text += "; or, for a jar the application runs without, --leave-out NAME.";
        if (!further.empty())
            text += "\nFurther down the chain, to add if the application uses them:\n" +
                    listed(further);
        throw UsageError(text);
    }

    static std::string listed(const std::vector<FoundHere> &found) {
        std::string text;
        for (const FoundHere &each : found) {
            if (!text.empty())
                text += '\n';
            text.append("  ").append(each.namedBy).append(" names ").append(each.entry);
            if (fs::path(each.entry) != each.path)
                text.append(", found at ").append(each.path.string());
        }
        return text;
    }

    static std::string jarOptions(const std::vector<FoundHere> &found) {
        std::set<fs::path> paths;
        for (const FoundHere &each : found)
            paths.insert(each.path);
        std::string options;
        for (const fs::path &path : paths)
            options += " --jar " + path.string();
        return options;
    }

    // Each jar after the bundled jars it names by a system path, otherwise as given.
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        std::vector<int> state(jars_.size(), 0); // 0 new, 1 being placed, 2 placed
        auto place = [&](auto &self, std::size_t jar) -> void {
            if (state[jar] != 0)
                return; // placed, or a cycle: the packager's order decides
            state[jar] = 1;
            if (auto named = before_.find(jar); named != before_.end())
                for (std::size_t dependency : named->second)
                    self(self, dependency);
            state[jar] = 2;
            names.push_back(jars_[jar].name);
        };
        for (std::size_t jar = 0; jar < jars_.size(); ++jar)
            place(place, jar);
        return names;
    }

    const std::vector<BundledJar> &jars_;
    const std::optional<std::string> &jarLauncher_;
    const std::optional<std::string> &mainJar_;
    std::set<std::string> leftOut_;
    std::map<std::string, std::size_t> byName_;
    std::set<fs::path> visited_;
    std::map<std::size_t, std::vector<std::size_t>> before_;
    std::vector<FoundHere> foundHere_;
    std::vector<std::string> warnings_;
    std::string nowhere_; // one line each
};

} // namespace

JarDependencies checkJarDependencies(const std::vector<BundledJar> &jars,
                                     const std::optional<std::string> &jarLauncher,
                                     const std::optional<std::string> &mainJar,
                                     const std::vector<std::string> &leftOut) {
    return Walk(jars, jarLauncher, mainJar, leftOut).run();
}

} // namespace bundle_make
