#include "tools/bundle_make/bundle_plan.hpp"

#include "core/major_version.hpp"
#include "formats/info_keys.hpp"
#include "formats/jar_manifest.hpp"
#include "formats/path_placeholders.hpp"
#include "tools/bundle_make/app_declarations.hpp"
#include "tools/bundle_make/file_tree.hpp"
#include "tools/bundle_make/info_texts.hpp"
#include "tools/bundle_make/input_checks.hpp"
#include "tools/bundle_make/jar_dependencies.hpp"
#include "tools/bundle_make/main_class_check.hpp"
#include "tools/bundle_make/replaceable_bundle.hpp"
#include "tools/bundle_make/runnable_runtime.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

bool endsWithJar(const std::string &name) {
    // The launcher takes only names ending in ".jar", case and all, from Contents/Java.
    constexpr std::string_view suffix = ".jar";
    return name.size() > suffix.size() && name.ends_with(suffix);
}

bool isRegularFile(const fs::path &path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool sameFile(const fs::path &a, const fs::path &b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

bool isReadable(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// The files of Contents/Java, with an index by name so that each jar is placed in
// constant time however many there are.
class JavaFiles {
  public:
    explicit JavaFiles(std::vector<PlacedFile> &files) : files_(files) {}

    // Adds a file, refusing a second file of the same name.
    void add(const fs::path &source) {
        std::string name = source.filename().string();
        auto [at, added] = index_.try_emplace(name, files_.size());
        if (!added) {
            const PlacedFile &placed = files_[at->second];
            if (sameFile(placed.source, source))
                return;
            throw UsageError("Two files would be Contents/Java/" + name + ": " +
                             placed.source.string() + " and " + source.string() + ".");
        }
        files_.push_back({source, name});
    }

    const PlacedFile *find(const std::string &name) const {
        auto at = index_.find(name);
        return at == index_.end() ? nullptr : &files_[at->second];
    }

    const std::vector<PlacedFile> &files() const { return files_; }

  private:
    std::vector<PlacedFile> &files_;
    std::unordered_map<std::string, std::size_t> index_;
};

void addJar(JavaFiles &files, const std::string &given, const fs::path &jar) {
    std::string name = jar.filename().string();
    if (!endsWithJar(name))
        throw UsageError("The jar " + given +
                         " does not end in .jar: the launcher puts only *.jar files of "
                         "Contents/Java on the class path.");
    checkPlacedName("The jar name", name);
    if (!isReadable(jar))
        throw UsageError("The jar " + given + " cannot be read.");
    files.add(jar);
}

// The jars of a folder, by name. A link that leads nowhere and a file that cannot be
// read are refused rather than passed over, so that no jar the packager meant goes
// missing unnoticed; folders named *.jar are not jars and stay out.
std::vector<fs::path> jarsOfFolder(const fs::path &folder, const std::string &given) {
    std::vector<fs::path> jars;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        if (!endsWithJar(entry.path().filename().string()))
            continue;
        std::error_code error;
        const fs::file_status status = entry.status(error);
        if (!fs::exists(status)) {
            if (entry.is_symlink(error))
                throw UsageError("The jar " + entry.path().string() + " in the folder " + given +
                                 " is a link to " + fs::read_symlink(entry.path()).string() +
                                 ", which does not exist: install what it leads to, or give "
                                 "the jars the application needs one by one.");
            continue;
        }
        if (fs::is_regular_file(status))
            jars.push_back(entry.path());
    }
    std::sort(jars.begin(), jars.end());
    return jars;
}

void collectJars(JavaFiles &files, const std::string &given) {
    fs::path path = fs::absolute(given);
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        throw UsageError("The jar " + given + " does not exist.");
    if (fs::is_directory(status)) {
        const std::vector<fs::path> jars = jarsOfFolder(path, given);
        if (jars.empty())
            throw UsageError("The folder " + given + " holds no .jar files.");
        for (const fs::path &jar : jars)
            addJar(files, jar.string(), jar);
        return;
    }
    if (!fs::is_regular_file(status))
        throw UsageError("The jar " + given + " is not a file.");
    addJar(files, given, path);
}

// The JAR launcher: a jar file to add, or the name of one of the jars.
std::string resolveJarLauncher(JavaFiles &files, const std::string &given) {
    if (isRegularFile(given)) {
        addJar(files, given, fs::absolute(given));
        return fs::path(given).filename().string();
    }
    if (files.find(given))
        return given;
    throw UsageError("The JAR launcher " + given +
                     " is neither a jar file nor the name of one of the --jar jars.");
}

// With a JAR launcher the class path is that jar and what its manifest's Class-Path
// names, and what the jars named there name in turn. A jar placed beside them that
// none names would be copied and never loaded.
void checkJarsReached(const JavaFiles &files, const std::string &jarLauncher) {
    const bool others = std::any_of(files.files().begin(), files.files().end(),
                                    [&jarLauncher](const PlacedFile &file) {
                                        return endsWithJar(file.name) && file.name != jarLauncher;
                                    });
    if (!others)
        return;
    std::set<std::string> reached = {jarLauncher};
    std::vector<std::string> pending = {jarLauncher};
    while (!pending.empty()) {
        const PlacedFile *jar = files.find(pending.back());
        pending.pop_back();
        std::optional<std::string> manifest;
        try {
            manifest = formats::readJarManifest(jar->source);
        } catch (const std::exception &unreadable) {
            throw UsageError(std::string(unreadable.what()) +
                             " Its manifest is needed to tell which jars the JAR launcher "
                             "loads.");
        }
        if (!manifest)
            continue;
        for (const std::string &entry : formats::manifestClassPath(*manifest)) {
            const fs::path named = (fs::path("Contents/Java") / entry).lexically_normal();
            if (named.parent_path() != "Contents/Java")
                continue;
            const std::string name = named.filename().string();
            if (files.find(name) && endsWithJar(name) && reached.insert(name).second)
                pending.push_back(name);
        }
    }
    std::vector<std::string> unused;
    for (const PlacedFile &file : files.files())
        if (endsWithJar(file.name) && !reached.contains(file.name))
            unused.push_back(file.name);
    if (unused.empty())
        return;
    constexpr std::size_t kShown = 5;
    std::string names;
    for (std::size_t i = 0; i < unused.size() && i < kShown; ++i)
        names += (i == 0 ? "" : ", ") + unused[i];
    if (unused.size() > kShown)
        names += " and " + std::to_string(unused.size() - kShown) + " more";
    throw UsageError("With --jar-launcher " + jarLauncher +
                     " the class path is that jar and the jars its manifest's Class-Path "
                     "names, but no Class-Path names " +
                     names +
                     ": they would never be loaded. Leave them out, or give --main-class to "
                     "put every jar on the class path.");
}

fs::path resolveOutput(const MakeOptions &options, const std::string &name) {
    fs::path output = fs::absolute(options.output.value_or(name + ".app")).lexically_normal();
    if (!output.has_filename() && output.has_parent_path())
        output = output.parent_path();
    if (output.filename().empty() || output.filename() == "." || output.filename() == "..")
        throw UsageError("The output " + options.output.value_or("") + " names no bundle.");
    // Refused rather than completed: a script that then looks for the path it gave
    // would not find a bundle there, and a folder given to make the bundle in would
    // become the bundle itself.
    if (output.extension() != ".app") {
        std::error_code error;
        const std::string hint =
            fs::is_directory(output, error)
                ? " To make it in that folder, give " + (output / (name + ".app")).string() + "."
                : " Give " + output.string() + ".app.";
        throw UsageError("The output " + *options.output +
                         " does not end in .app, which a Mac needs to open a folder as an "
                         "application." +
                         hint);
    }

    const fs::path parent = output.parent_path();
    std::error_code error;
    if (!fs::is_directory(parent, error))
        throw UsageError("The folder " + parent.string() + " for the bundle does not exist.");
    // The launcher sees its bundle by the real path, links resolved.
    const fs::path seen = fs::canonical(parent, error) / output.filename();
    for (const fs::path &path : {output, seen})
        if (path.string().find(':') != std::string::npos)
            throw UsageError("The bundle path " + path.string() +
                             " contains a colon (:); the launcher refuses to start from it.");

    if (fs::exists(fs::symlink_status(output))) {
        if (!options.replace)
            throw UsageError(output.string() + " already exists; give --replace to replace it.");
        if (const std::optional<std::string> why = whyNotReplaceable(output))
            throw UsageError(output.string() + " " + *why);
    }
    return output;
}

fs::path resolveLauncher(const MakeOptions &options, const fs::path &defaultLauncher) {
    fs::path launcher = options.launcher ? fs::absolute(*options.launcher) : defaultLauncher;
    if (!isRegularFile(launcher))
        throw UsageError("The launcher " + launcher.string() +
                         " is not there; build it first, or name one with --launcher.");
    return launcher;
}

void checkChoices(const MakeOptions &options) {
    if (!options.name)
        throw UsageError("Name the application with --name.");
    if (!options.identifier)
        throw UsageError("Give the bundle identifier with --identifier (such as "
                         "org.example.viewer).");
    if (!options.mainClass && !options.jarLauncher && !options.jnlp)
        throw UsageError("Name the main class with --main-class, or a jar whose manifest names "
                         "it with --jar-launcher (or start a JNLP file with --jnlp).");
    if (options.mainClass && options.mainClass->empty())
        throw UsageError("--main-class is empty.");
    if (options.jars.empty() && !options.jarLauncher && !options.jnlp)
        throw UsageError("Give the application's jars with --jar.");
    if (options.linkRuntime && !options.runtime)
        throw UsageError("--link-runtime needs --runtime.");
    if (options.jvmVersion && options.runtime)
        throw UsageError("--jvm-version is the version the system search needs; with --runtime "
                         "the bundle's own runtime is used and no version is looked at.");
}

// The WorkingDirectory the bundle gets; absent for the user's home folder.
std::optional<std::string> workingDirectoryOf(const MakeOptions &options) {
    if (options.keepWorkingDirectory)
        return formats::kStartFolder;
    return options.workingDirectory;
}

// The values the Info.plist takes as the user gave them.
void checkInfoTexts(const MakeOptions &options) {
    if (options.jvmVersion) {
        checkPlistText("--jvm-version", *options.jvmVersion);
        if (core::extractMajorVersion(options.jvmVersion) <= 0)
            throw UsageError("--jvm-version " + *options.jvmVersion +
                             " holds no major version (such as 1.8, 11 or 17+).");
    }
    if (options.workingDirectory && options.keepWorkingDirectory)
        throw UsageError("--keep-working-directory keeps the folder the application is started "
                         "from; --working-directory names another. Give one of them.");
    if (options.workingDirectory) {
        checkPlistText("--working-directory", *options.workingDirectory);
        if (options.workingDirectory->starts_with("~"))
            throw UsageError("--working-directory " + *options.workingDirectory +
                             " begins with a tilde, which the launcher does not expand; use "
                             "an absolute path or $APP_ROOT.");
    }
    if (options.mainClass)
        checkPlistText("--main-class", *options.mainClass);
    for (const std::string &text : options.options)
        checkPlistText("--option", text);
    std::set<std::string> defaultKeys;
    for (const auto &[key, value] : options.defaultOptions) {
        checkPlistText("--default-option", key);
        checkPlistText("--default-option", value);
        if (!defaultKeys.insert(key).second)
            throw UsageError("--default-option gives the key " + key + " twice.");
    }
    for (const std::string &text : options.arguments)
        checkPlistText("--argument", text);
    if (options.copyright)
        checkPlistText("--copyright", *options.copyright);
    if (options.appVersion) {
        checkPlistText("--app-version", *options.appVersion);
        if (options.appVersion->empty())
            throw UsageError("--app-version is empty.");
    }
    checkExtraInfoTexts(options.infoTexts);
}

// --jlink and --aot: what they need of the runtime and the launcher, checked last, as
// they run the runtime's own tools.
void planLeanRuntimeAndTraining(const MakeOptions &options, BundlePlan &plan, bool jarLauncher) {
    if (!options.jlink && !options.addedModules.empty())
        throw UsageError("--add-modules adds modules to the lean runtime of --jlink.");
    const bool trainingArguments =
        options.trainingRuns.size() > 1 || !options.trainingRuns.front().empty();
    if (!options.aot && (trainingArguments || options.trainingSeconds || options.trainingDirectory))
        throw UsageError("--training-argument, --next-training-run, --training-seconds and "
                         "--training-directory are for the training runs of --aot.");
    if (!options.jlink && !options.aot)
        return;
    const std::string needer = options.jlink ? "--jlink" : "--aot";
    if (!plan.runtime)
        throw UsageError(needer + " needs the JDK to place in the bundle, given with --runtime.");
    if (options.jlink && options.linkRuntime)
        throw UsageError("--jlink makes a runtime of its own; --link-runtime would mirror the "
                         "whole JDK instead. Give one of them.");
    const RunnableRuntime runtime = examineRunnableRuntime(*plan.runtime, needer);
    std::vector<fs::path> jars;
    std::vector<std::string> jarNames;
    for (const PlacedFile &file : plan.javaFiles) {
        if (!endsWithJar(file.name))
            continue;
        jars.push_back(file.source);
        jarNames.push_back(file.name);
    }
    if (options.aot) {
        if (!plan.launcher.forThisMachine)
            throw UsageError("--aot runs the launcher " + plan.launcher.source.string() +
                             " here, and it is not a program for this machine (it is for " +
                             plan.launcher.platforms +
                             "): give one that runs here, or leave "
                             "out --aot.");
        for (const std::vector<std::string> &run : options.trainingRuns)
            for (const std::string &argument : run)
                checkPlistText("--training-argument", argument);
        plan.training = planTraining({options.trainingRuns, options.trainingSeconds, jarLauncher,
                                      options.jnlp.has_value(), workingDirectoryOf(options),
                                      options.trainingDirectory},
                                     runtime, jarNames);
    }
    if (options.jlink) {
        std::vector<std::string> added;
        for (const std::string &list : options.addedModules)
            for (const std::string &module : splitModuleList(list))
                added.push_back(module);
        plan.leanRuntime = planLeanRuntime(runtime, jars, added);
    }
}

struct CheckedInputs {
    BundlePlan plan; // all but its Info.plist
    // Names in Contents/Java.
    std::optional<std::string> jarLauncher;
    std::optional<std::string> jnlp;
    std::optional<std::string> icon; // its name in Contents/Resources
    std::vector<DocumentType> documentTypes;
    std::vector<std::optional<std::string>> documentIcons; // names in Contents/Resources
    std::optional<std::string> category;                   // Apple's identifier
};

// The name a file or folder given on the command line has; "dist/help/" is "help".
std::string givenName(const std::string &given) {
    fs::path path = fs::path(given).lexically_normal();
    if (!path.has_filename() && path.has_parent_path())
        path = path.parent_path();
    return path.filename().string();
}

// What a file that is neither a regular file nor a folder is, in words.
std::string kindOf(const fs::file_status &status) {
    switch (status.type()) {
    case fs::file_type::fifo:
        return "a named pipe (FIFO)";
    case fs::file_type::character:
        return "a character device";
    case fs::file_type::block:
        return "a block device";
    case fs::file_type::socket:
        return "a socket";
    default:
        return "not a file";
    }
}

// The icon and the resources, placed in Contents/Resources under their own names.
void placeResources(const MakeOptions &options, CheckedInputs &checked) {
    std::vector<PlacedResource> &resources = checked.plan.resources;
    // Written by bundle-make itself.
    std::set<std::string> names = {"en.lproj"};
    auto place = [&](const std::string &option, const std::string &given) {
        std::string name = givenName(given);
        if (name.empty() || name == "." || name == "..")
            throw UsageError(option + " " + given + " has no name to place it under.");
        checkPlacedName("The name of " + option + " " + given, name);
        if (!names.insert(name).second)
            throw UsageError(option + " " + given + " would be Contents/Resources/" + name +
                             ", which " +
                             (name == "en.lproj" ? "bundle-make writes itself"
                                                 : "another --icon or --resource already is") +
                             ".");
        resources.push_back({fs::absolute(given).lexically_normal(), name});
        return name;
    };
    auto checkIcon = [](const std::string &icon) {
        if (!isRegularFile(icon))
            throw UsageError("The icon " + icon + " is not a file.");
        std::ifstream in(icon, std::ios::binary);
        std::string magic(4, '\0');
        in.read(magic.data(), 4);
        if (!icon.ends_with(".icns") || !in || magic != "icns")
            throw UsageError("The icon " + icon +
                             " is not an .icns file (a Mac icon file, which begins with "
                             "\"icns\"; iconutil or png2icns makes one from images).");
    };
    if (options.icon) {
        checkIcon(*options.icon);
        checked.icon = place("--icon", *options.icon);
    }
    // Document icons, each file placed once however many types show it.
    std::map<fs::path, std::string> documentIcons;
    for (const DocumentType &type : checked.documentTypes) {
        std::optional<std::string> name;
        if (type.icon) {
            checkIcon(*type.icon);
            const fs::path source = fs::absolute(*type.icon).lexically_normal();
            auto known = documentIcons.find(source);
            name = known != documentIcons.end()
                       ? known->second
                       : documentIcons.emplace(source, place("--file-type icon", *type.icon))
                             .first->second;
        }
        checked.documentIcons.push_back(name);
    }
    for (const std::string &resource : options.resources) {
        std::error_code error;
        const fs::file_status status = fs::status(resource, error);
        if (!fs::exists(status))
            throw UsageError("The resource " + resource + " does not exist.");
        // A FIFO would block the copy, a device (/dev/zero) fill the disk.
        if (!fs::is_regular_file(status) && !fs::is_directory(status))
            throw UsageError("The resource " + resource +
                             (fs::is_symlink(fs::symlink_status(resource, error))
                                  ? " leads to " + fs::canonical(resource, error).string() + ", "
                                  : " is ") +
                             kindOf(status) +
                             ", neither a file nor a folder: only files and folders are "
                             "copied into a bundle.");
        place("--resource", resource);
    }
}

// The real path of a folder, or of a missing path's nearest real parent.
fs::path realPath(const fs::path &path) {
    std::error_code error;
    fs::path real = fs::weakly_canonical(path, error);
    return error ? path : real;
}

// A bundle made inside a folder it copies would copy itself into itself; a runtime
// that lies inside the bundle being replaced would be gone once the new bundle is in
// place. Both are refused before anything is written.
void checkPlacement(const MakeOptions &options, const BundlePlan &plan) {
    const fs::path output = realPath(plan.output);
    auto refuseInside = [&output](const std::string &what, const std::string &given) {
        std::error_code error;
        if (!fs::is_directory(given, error) || !isWithin(output, realPath(fs::absolute(given))))
            return;
        throw UsageError("The bundle " + output.string() + " would be made inside " + what + " " +
                         given + ", which is copied into it; make it somewhere else.");
    };
    if (options.runtime)
        refuseInside("the runtime folder", *options.runtime);
    for (const std::string &jar : options.jars)
        refuseInside("the jar folder", jar);
    for (const std::string &resource : options.resources)
        refuseInside("the resource folder", resource);
    if (plan.runtime && fs::exists(fs::symlink_status(plan.output)) &&
        isWithin(realPath(plan.runtime->folder), output))
        throw UsageError("The runtime " + *options.runtime + " lies inside the bundle " +
                         plan.output.string() +
                         " that is to be replaced, and would be gone with it; place a copy "
                         "of it elsewhere first.");
}

// The jars, the JAR launcher and the JNLP file, checked and placed in Contents/Java.
void placeJavaFiles(const MakeOptions &options, CheckedInputs &checked) {
    JavaFiles files(checked.plan.javaFiles);
    for (const std::string &jar : options.jars)
        collectJars(files, jar);
    if (options.jarLauncher) {
        checked.jarLauncher = resolveJarLauncher(files, *options.jarLauncher);
        checkJarsReached(files, *checked.jarLauncher);
    }
    if (options.jnlp) {
        if (!isRegularFile(*options.jnlp))
            throw UsageError("The JNLP file " + *options.jnlp + " is not there.");
        const fs::path jnlp = fs::absolute(*options.jnlp);
        checked.jnlp = jnlp.filename().string();
        checkPlistText("--jnlp", *checked.jnlp);
        files.add(jnlp);
    }
}

// The main class is in the jars, and what their manifests name is in the bundle; the
// jars placed in the order the class path takes them.
void checkWhatTheJarsNeed(const MakeOptions &options, CheckedInputs &checked) {
    BundlePlan &plan = checked.plan;
    std::vector<BundledJar> jars;
    for (const PlacedFile &file : plan.javaFiles)
        if (endsWithJar(file.name) && file.name != checked.jnlp)
            jars.push_back({file.source, file.name});
    std::optional<std::string> mainJar;
    if (checked.jarLauncher) {
        auto launcher = std::find_if(jars.begin(), jars.end(), [&](const BundledJar &jar) {
            return jar.name == *checked.jarLauncher;
        });
        checkMainClass(jarLauncherMainClass(*launcher), jars, plan.runtime);
        // The JAR launcher's manifest is the application's own list of what it needs.
        mainJar = checked.jarLauncher;
    } else if (options.mainClass) {
        mainJar = checkMainClass(*options.mainClass, jars, plan.runtime);
    }
    JarDependencies dependencies =
        checkJarDependencies(jars, checked.jarLauncher, mainJar, options.leftOut);
    plan.warnings = std::move(dependencies.warnings);
    std::vector<PlacedFile> ordered;
    for (const std::string &name : dependencies.classPathOrder)
        for (const PlacedFile &file : plan.javaFiles)
            if (file.name == name)
                ordered.push_back(file);
    for (const PlacedFile &file : plan.javaFiles)
        if (std::find(dependencies.classPathOrder.begin(), dependencies.classPathOrder.end(),
                      file.name) == dependencies.classPathOrder.end())
            ordered.push_back(file);
    plan.javaFiles = std::move(ordered);
}

// The archives: a kind bundle-make writes, in a folder that exists, outside the bundle,
// each once, and one already there only with --replace.
void planArchives(const MakeOptions &options, BundlePlan &plan) {
    std::set<fs::path> seen;
    for (const std::string &given : options.archives) {
        const ArchiveFormat format = archiveFormatOf(given);
        const fs::path path = fs::absolute(given).lexically_normal();
        if (isWithin(realPath(path), realPath(plan.output)))
            throw UsageError("--archive " + given + " lies inside the bundle " +
                             plan.output.string() + "; write it somewhere else.");
        std::error_code error;
        if (!fs::is_directory(path.parent_path(), error))
            throw UsageError("The folder " + path.parent_path().string() + " for --archive " +
                             given + " does not exist.");
        if (!seen.insert(realPath(path)).second)
            throw UsageError("--archive " + given + " is given twice.");
        const fs::file_status status = fs::symlink_status(path, error);
        if (fs::exists(status) && (!options.replace || !fs::is_regular_file(status)))
            throw UsageError("--archive " + given +
                             (fs::is_regular_file(status)
                                  ? " already exists; give --replace to replace it."
                                  : " already exists and is not a file."));
        plan.archives.push_back({path, format});
    }
}

// Every refusal, in the order the user meets them: the choices made, the bundle's name
// and identifier, the files to place, the runtime, the Info.plist values, then where
// the launcher comes from and where the bundle goes.
CheckedInputs checkInputs(const MakeOptions &options, const fs::path &defaultLauncher) {
    checkChoices(options);
    checkBundleName(*options.name);
    checkBundleIdentifier(*options.identifier);
    CheckedInputs checked;
    BundlePlan &plan = checked.plan;
    plan.name = *options.name;
    placeJavaFiles(options, checked);
    if (options.runtime)
        plan.runtime = examineRuntime(*options.runtime);
    if (!options.jnlp)
        checkWhatTheJarsNeed(options, checked);
    plan.linkRuntime = options.linkRuntime;
    if (plan.linkRuntime)
        plan.warnings.push_back("--link-runtime places the runtime as links to " +
                                plan.runtime->folder.string() +
                                ": the bundle works only on this machine. Leave it out to copy "
                                "the runtime into the bundle.");
    plan.exactVersion = options.jnlp.has_value();
    checkInfoTexts(options);
    checked.documentTypes = parseFileTypes(options.fileTypes);
    if (options.category)
        checked.category = checkedCategory(*options.category);
    if (options.minimumSystemVersion)
        if (auto warning = checkMinimumSystemVersion(*options.minimumSystemVersion))
            plan.warnings.push_back(*warning);
    plan.launcher = examineLauncher(resolveLauncher(options, defaultLauncher));
    plan.output = resolveOutput(options, plan.name);
    plan.replace = options.replace;
    planArchives(options, plan);
    placeResources(options, checked);
    NativeLibraries libraries =
        planNativeLibraries(options.nativeLibraries, plan.launcher, plan.name);
    plan.nativeLibraries = std::move(libraries.files);
    plan.warnings.insert(plan.warnings.end(), libraries.warnings.begin(), libraries.warnings.end());
    checkPlacement(options, plan);
    planLeanRuntimeAndTraining(options, plan, checked.jarLauncher.has_value());
    return checked;
}

// The JVM refuses to start when given two collectors, so --fast-start leaves the
// collector to a packager who names one.
bool packagerChoosesCollector(const MakeOptions &options) {
    auto choosesCollector = [](const std::string &option) {
        return option.starts_with("-XX:+Use") && option.ends_with("GC");
    };
    return std::any_of(options.options.begin(), options.options.end(), choosesCollector) ||
           std::any_of(options.defaultOptions.begin(), options.defaultOptions.end(),
                       [&](const auto &entry) { return choosesCollector(entry.second); });
}

formats::Array textList(const std::vector<std::string> &texts) {
    return formats::Array(texts.begin(), texts.end());
}

// The jars in the order the --jar options gave them, a folder's by name: which of two
// jars wins for a class is the packager's choice, and a scan of Contents/Java (in name
// order) would not keep it.
formats::Array classPathOf(const std::vector<PlacedFile> &files) {
    formats::Array entries;
    entries.reserve(files.size());
    for (const PlacedFile &file : files)
        entries.emplace_back(formats::kAppRootPlaceholder + "/Contents/Java/" + file.name);
    return entries;
}

// The Info.plist of inputs checkInputs has taken.
formats::Dictionary infoDictionary(const MakeOptions &options, const CheckedInputs &checked) {
    const BundlePlan &plan = checked.plan;
    formats::Dictionary info;
    info.set(formats::info_key::CFBundleDevelopmentRegion, "en");
    info.set(formats::info_key::CFBundleExecutable, plan.name);
    info.set(formats::info_key::CFBundleIdentifier, *options.identifier);
    info.set(formats::info_key::CFBundleInfoDictionaryVersion, "6.0");
    info.set(formats::info_key::CFBundleName, plan.name);
    info.set(formats::info_key::CFBundlePackageType, "APPL");
    // Without it a Swing window is drawn at half resolution and scaled on Retina screens.
    info.set("NSHighResolutionCapable", true);
    if (options.appVersion) {
        info.set("CFBundleShortVersionString", *options.appVersion);
        info.set("CFBundleVersion", *options.appVersion);
    }
    if (checked.icon)
        info.set("CFBundleIconFile", *checked.icon);
    if (!checked.documentTypes.empty())
        info.set("CFBundleDocumentTypes",
                 documentTypesValue(checked.documentTypes, checked.documentIcons));
    if (options.copyright)
        info.set("NSHumanReadableCopyright", *options.copyright);
    if (checked.category)
        info.set("LSApplicationCategoryType", *checked.category);
    if (options.minimumSystemVersion)
        info.set("LSMinimumSystemVersion", *options.minimumSystemVersion);
    if (options.mainClass)
        info.set(formats::info_key::JVMMainClassName, *options.mainClass);
    if (checked.jarLauncher)
        info.set(formats::info_key::JVMJARLauncher, *checked.jarLauncher);
    if (checked.jnlp)
        info.set(formats::info_key::JVMJNLPLauncher, *checked.jnlp);
    if (!checked.jarLauncher && !checked.jnlp)
        info.set(formats::info_key::JVMClassPath, classPathOf(plan.javaFiles));
    // The fast-start options come first, so that a packager's own --option overrides them.
    std::vector<std::string> jvmOptions;
    if (options.fastStart)
        jvmOptions = fastStartOptions(
            packagerChoosesCollector(options),
            checked.plan.runtime ? runtimeMajorVersion(*checked.plan.runtime) : std::nullopt);
    jvmOptions.insert(jvmOptions.end(), options.options.begin(), options.options.end());
    if (!jvmOptions.empty())
        info.set(formats::info_key::JVMOptions, textList(jvmOptions));
    if (!options.defaultOptions.empty()) {
        formats::Dictionary defaults;
        for (const auto &[key, value] : options.defaultOptions)
            defaults.set(key, value);
        info.set(formats::info_key::JVMDefaultOptions, std::move(defaults));
    }
    if (!options.arguments.empty())
        info.set(formats::info_key::JVMArguments, textList(options.arguments));
    if (plan.runtime)
        info.set(formats::info_key::JVMRuntime, plan.runtime->name);
    if (options.jvmVersion)
        info.set(formats::info_key::JVMVersion, *options.jvmVersion);
    if (auto workingDirectory = workingDirectoryOf(options))
        info.set(formats::info_key::WorkingDirectory, *workingDirectory);
    if (options.debug)
        info.set(formats::info_key::JVMDebug, true);
    if (options.ignorePsn)
        info.set(formats::info_key::IgnorePSN, true);
    addExtraInfoTexts(info, options.infoTexts);
    return info;
}

} // namespace

BundlePlan planBundle(const MakeOptions &options, const fs::path &defaultLauncher) {
    CheckedInputs checked = checkInputs(options, defaultLauncher);
    checked.plan.info = infoDictionary(options, checked);
    return std::move(checked.plan);
}

} // namespace bundle_make
