#include "tools/bundle_make/aot_training.hpp"

#include "formats/class_list.hpp"
#include "formats/info_keys.hpp"
#include "formats/path_placeholders.hpp"
#include "tools/bundle_files/cache_inputs.hpp"
#include "tools/bundle_make/file_tree.hpp"
#include "tools/bundle_make/input_checks.hpp"
#include "tools/bundle_make/messages.hpp"
#include "tools/bundle_make/staging_folder.hpp"
#include "tools/bundle_make/stoppable_run.hpp"
#include "tools/bundle_make/training_outcome.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include "sys/whole_file.hpp"

#include <chrono>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

constexpr int kFirstAotCacheVersion = 24;
// How long a training run asked to end at --training-seconds may take before it is
// made to: a JVM ending its training run writes its cache first, which takes a while
// on a busy machine.
constexpr std::chrono::minutes kGraceAfterTrainingSeconds(3);
// The largest class list read back from a training run: a list names each class once
// in a line of some tens of bytes, and the largest applications load some tens of
// thousands of classes.
constexpr std::size_t kClassListLimit = std::size_t{64} << 20;

// The JVM writes its warnings on standard output unless told otherwise, and a stale,
// damaged or missing cache makes it warn at every start. These options move what the
// JVM says about the cache to standard error, so that what the application prints on
// standard output stays its own; its other logging is left as it is.
std::vector<std::string> cacheWarningsOnStandardError(bool aotCache) {
    if (aotCache)
        return {"-Xlog:aot*=off,cds*=off", "-Xlog:aot*=warning,cds*=warning:stderr"};
    return {"-Xlog:cds*=off", "-Xlog:cds*=warning:stderr"};
}

std::optional<int> parseSeconds(const std::optional<std::string> &text) {
    if (!text)
        return std::nullopt;
    if (text->empty() || text->size() > 6 ||
        text->find_first_not_of("0123456789") != std::string::npos || std::stoi(*text) == 0)
        throw UsageError("--training-seconds " + *text +
                         " is not a whole number of seconds from 1 to 999999.");
    return std::stoi(*text);
}

formats::Array textsOf(const formats::Dictionary &info, const std::string &key) {
    const formats::Value *value = info.find(key);
    const formats::Array *list = value ? value->asArray() : nullptr;
    return list ? *list : formats::Array();
}

// The class path the bundle keeps: the jars in the order bundle-make placed them,
// unless the Info.plist names one already.
formats::Array keptClassPath(const TrainingPlan &plan, const formats::Dictionary &info) {
    if (info.contains(formats::info_key::JVMClassPath))
        return textsOf(info, formats::info_key::JVMClassPath);
    formats::Array entries;
    for (const std::string &jar : plan.jarNames)
        entries.emplace_back(formats::kAppRootPlaceholder + "/Contents/Java/" + jar);
    return entries;
}

// The same entries relative to the bundle, for a run whose working directory is the
// bundle: a Java 17-23 archive keeps the class path as the JVM was given it, so an
// archive made with relative entries still matches once the bundle has moved.
formats::Array relativeClassPath(const formats::Array &entries) {
    formats::Array relative;
    for (const formats::Value &entry : entries) {
        std::string text = entry.asString() ? *entry.asString() : std::string();
        if (text.starts_with(formats::kAppRootPlaceholder + "/"))
            text = text.substr(formats::kAppRootPlaceholder.size() + 1);
        relative.emplace_back(text);
    }
    return relative;
}

formats::Array withOptions(const std::vector<std::string> &first, const formats::Array &rest) {
    formats::Array options(first.begin(), first.end());
    options.insert(options.end(), rest.begin(), rest.end());
    return options;
}

// The options the training run starts with: the bundle's options, then its default
// options as the bundle holds them, which is where the launch puts them. The run's
// Info.plist has no JVMDefaultOptions, so the launch reads no user's overrides: the
// packager's own (a -Xmx40g, say) would make a cache that a start with the bundle's
// defaults cannot use.
formats::Array trainingOptions(const std::vector<std::string> &first, const formats::Array &options,
                               const formats::Dictionary &info) {
    formats::Array all = withOptions(first, options);
    const formats::Value *defaults = info.find(formats::info_key::JVMDefaultOptions);
    if (const formats::Dictionary *entries = defaults ? defaults->asDictionary() : nullptr)
        for (const auto &entry : entries->entries())
            all.push_back(entry.second);
    return all;
}

// An option as a line of a JVM options file (-XX:VMOptionsFile), which parts options at
// blanks unless they are quoted, and has no escapes.
std::string optionsFileText(const std::string &option) {
    if (option.find('"') == std::string::npos)
        return '"' + option + "\"\n";
    if (option.find('\'') == std::string::npos)
        return "'" + option + "'\n";
    throw std::runtime_error("the JVM cannot be given the option " + option +
                             " in a file of options, as it holds both kinds of quotes.");
}

// How a message names a training run: by its number and arguments when there are
// several, so that the packager sees which one failed.
std::string trainingRunName(const TrainingPlan &plan, std::size_t index) {
    if (plan.runs.size() == 1)
        return "the training run of the bundle";
    std::string name = "training run " + std::to_string(index + 1) + " of the bundle (";
    if (plan.runs[index].empty())
        name += "without arguments";
    else
        name += "arguments:";
    for (const std::string &argument : plan.runs[index]) {
        name += ' ';
        name += shellQuoted(argument);
    }
    name += ')';
    return name;
}

} // namespace

std::vector<std::string> fastStartOptions(bool collectorChosen, std::optional<int> runtimeVersion) {
    constexpr int kFirstSerialWithArchivedObjects = 18;
    std::vector<std::string> options = {"-XX:TieredStopAtLevel=1"};
    if (!collectorChosen && runtimeVersion && *runtimeVersion >= kFirstSerialWithArchivedObjects)
        options.emplace_back("-XX:+UseSerialGC");
    return options;
}

TrainingPlan planTraining(const TrainingRequest &request, const RunnableRuntime &runtime,
                          std::vector<std::string> jarNames) {
    TrainingPlan plan;
    plan.majorVersion = runtime.majorVersion;
    plan.runs = request.runs;
    if (plan.runs.empty())
        plan.runs.emplace_back();
    plan.seconds = parseSeconds(request.seconds);
    plan.jarNames = std::move(jarNames);
    if (request.jnlp)
        throw UsageError("--aot trains the application the bundle starts; a JNLP application "
                         "is started by the runtime's JNLP launcher, which keeps no cache.");
    if (request.trainingDirectory) {
        std::error_code error;
        if (!fs::is_directory(*request.trainingDirectory, error))
            throw UsageError("--training-directory " + *request.trainingDirectory +
                             " is not a folder.");
        checkPlistText("--training-directory", *request.trainingDirectory);
        plan.directory = fs::absolute(*request.trainingDirectory).lexically_normal();
    }
    if (plan.majorVersion >= kFirstAotCacheVersion)
        return plan;
    if (request.trainingDirectory)
        throw UsageError("--training-directory needs a runtime of Java " +
                         std::to_string(kFirstAotCacheVersion) +
                         " or later: a Java 17-23 class-data archive is made with the bundle "
                         "as the working directory of the training run.");
    if (request.jarLauncher)
        throw UsageError("--aot with --jar-launcher needs a runtime of Java " +
                         std::to_string(kFirstAotCacheVersion) +
                         " or later: a Java 17-23 class-data archive records the class path "
                         "by its absolute path, which changes when the bundle moves. Name the "
                         "main class with --main-class instead.");
    // The archive holds the class path relative to the bundle. A JVM started in another
    // folder cannot use it, and as it takes the place of the runtime's default archive,
    // that JVM would share no class at all and start slower than without one.
    if (request.workingDirectory != formats::kAppRootPlaceholder)
        throw UsageError("--aot on Java " + std::to_string(plan.majorVersion) +
                         " needs --working-directory '$APP_ROOT': its class-data archive "
                         "serves only a start in the bundle, and a start in another folder "
                         "would share no class at all, slower than without --aot.");
    return plan;
}

namespace {

// The starts of the staged bundle's launcher that make its cache: each writes the
// Info.plist of the training with its own options before the bundle's.
class StagedStarts {
  public:
    StagedStarts(const TrainingPlan &plan, const fs::path &bundle, std::string name,
                 const formats::Dictionary &info, formats::Dictionary training,
                 const std::function<void(const formats::Dictionary &)> &writeInfo)
        : plan_(plan), bundle_(bundle), name_(std::move(name)), info_(info),
          options_(textsOf(info, formats::info_key::JVMOptions)), training_(std::move(training)),
          writeInfo_(writeInfo) {}

    // Starts the launcher with `first` before the bundle's options and `arguments` as
    // its program arguments; a training run (`timed`) is ended at --training-seconds.
    sys::ChildResult start(const std::vector<std::string> &first,
                           const std::vector<std::string> &arguments, bool timed) {
        training_.set(formats::info_key::JVMOptions, trainingOptions(first, options_, info_));
        writeInfo_(training_);
        sys::ChildRequest request;
        request.arguments = {(bundle_ / "Contents/MacOS" / name_).string()};
        request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
        if (plan_.directory)
            request.workingDirectory = plan_.directory->string();
        if (timed && plan_.seconds)
            request.deadline = std::chrono::seconds(*plan_.seconds);
        request.graceAfterDeadline = kGraceAfterTrainingSeconds;
        request.outputLimit = kTrainingOutputKept;
        request.keptOutput = sys::KeptOutput::Last;
        return runStoppable(std::move(request));
    }

    // The progress line as training run `index` begins.
    void tellOfRun(std::size_t index) const {
        std::string line = "training run";
        if (plan_.runs.size() > 1)
            line += " " + std::to_string(index + 1) + " of " + std::to_string(plan_.runs.size());
        line += ": " + name_ + " starts from the new bundle to make its start-up cache; ";
        line += plan_.seconds ? "it is ended after " + std::to_string(*plan_.seconds) + " s"
                              : "quit the application to finish";
        progress(line);
    }

  private:
    const TrainingPlan &plan_;
    const fs::path &bundle_;
    std::string name_;
    const formats::Dictionary &info_;
    formats::Array options_;
    formats::Dictionary training_;
    const std::function<void(const formats::Dictionary &)> &writeInfo_;
};

// The start that made the cache, for the message when it left none.
struct LastStart {
    sys::ChildResult result;
    std::string name;
};

// Java 24+ with one run: the run writes its cache as it ends.
LastStart writeCacheAtTheEnd(const TrainingPlan &plan, StagedStarts &starts,
                             const fs::path &cache) {
    starts.tellOfRun(0);
    LastStart last{starts.start({"-XX:AOTCacheOutput=" + cache.string()}, plan.runs.front(), true),
                   trainingRunName(plan, 0)};
    if (const std::optional<std::string> failure = trainingRunFailure(last.result, last.name))
        throw std::runtime_error(*failure);
    return last;
}

// Each run lists the classes it loads; one more start dumps the classes of all lists.
LastStart dumpFromClassLists(const TrainingPlan &plan, StagedStarts &starts, const fs::path &cache,
                             const std::string &cacheKind) {
    StagingFolder lists(fs::temp_directory_path() / "bundle-make-class-lists");
    fs::permissions(lists.path(), fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> texts;
    for (std::size_t index = 0; index < plan.runs.size(); ++index) {
        const fs::path list = lists.path() / ("run-" + std::to_string(index + 1) + ".classlist");
        starts.tellOfRun(index);
        const std::string runName = trainingRunName(plan, index);
        const sys::ChildResult run =
            starts.start({"-XX:DumpLoadedClassList=" + list.string()}, plan.runs[index], true);
        if (const std::optional<std::string> failure = trainingRunFailure(run, runName))
            throw std::runtime_error(*failure);
        sys::WholeFile read = sys::readWholeFile(list.string(), kClassListLimit);
        if (!read.read() || read.bytes.empty())
            throw std::runtime_error(runName + " left no list of the classes it loaded" +
                                     (read.read() ? std::string() : " (" + read.reason + ")") +
                                     ".\n" + trainingRunOutput(run));
        texts.push_back(std::move(read.bytes));
    }
    const fs::path merged = lists.path() / "merged.classlist";
    writeNewFile(merged, formats::mergeClassLists({texts.begin(), texts.end()}));
    const std::string runs = plan.runs.size() > 1 ? "training runs" : "training run";
    progress("making the " + cacheKind + " of the classes the " + runs + " loaded");
    // The archive's option goes through a file of options: the launch leaves out a
    // -XX:SharedArchiveFile whose file is not there yet, and the JVM would then dump
    // into the runtime's own default archive.
    const fs::path dumpOptions = lists.path() / "dump.options";
    writeNewFile(dumpOptions, optionsFileText("-XX:SharedArchiveFile=" + cache.string()));
    std::vector<std::string> dump = {"-Xshare:dump", "-XX:SharedClassListFile=" + merged.string(),
                                     "-XX:VMOptionsFile=" + dumpOptions.string()};
    // Java 24+ links the classes ahead of time too, as the cache a run writes does.
    if (plan.majorVersion >= kFirstAotCacheVersion)
        dump.emplace_back("-XX:+AOTClassLinking");
    LastStart last{starts.start(dump, {}, false), "the start of the bundle that makes the " +
                                                      cacheKind + " of the classes the " + runs +
                                                      " loaded"};
    if (const std::optional<std::string> failure = trainingRunFailure(last.result, last.name))
        throw std::runtime_error(*failure);
    return last;
}

} // namespace

formats::Dictionary
trainStagedBundle(const TrainingPlan &plan, const fs::path &bundle, const std::string &name,
                  const formats::Dictionary &info,
                  const std::function<void(const formats::Dictionary &)> &writeInfo) {
    const bool aotCache = plan.majorVersion >= kFirstAotCacheVersion;
    const std::string fileName = aotCache ? kAotCacheName : kClassDataArchiveName;
    const std::string cacheKind = aotCache ? "AOT cache" : "class-data archive";
    const fs::path cache = bundle / "Contents/Resources" / fileName;
    const std::string kept = formats::kAppRootPlaceholder + "/Contents/Resources/" + fileName;
    const formats::Array options = textsOf(info, formats::info_key::JVMOptions);

    formats::Dictionary training; // the defaults go into its JVMOptions, as each start is made
    for (const auto &[key, value] : info.entries())
        if (key != formats::info_key::JVMDefaultOptions)
            training.set(key, value);
    formats::Dictionary result = info;
    if (plan.directory)
        training.set(formats::info_key::WorkingDirectory, plan.directory->string());
    if (aotCache) {
        std::vector<std::string> use = {"-XX:AOTCache=" + kept};
        for (const std::string &option : cacheWarningsOnStandardError(true))
            use.push_back(option);
        result.set(formats::info_key::JVMOptions, withOptions(use, options));
    } else {
        const formats::Array classPath = keptClassPath(plan, info);
        training.set(formats::info_key::JVMClassPath, relativeClassPath(classPath));
        training.set(formats::info_key::WorkingDirectory, formats::kAppRootPlaceholder);
        result.set(formats::info_key::JVMClassPath, classPath);
        std::vector<std::string> use = {"-XX:SharedArchiveFile=" + kept, "-Xshare:auto"};
        for (const std::string &option : cacheWarningsOnStandardError(false))
            use.push_back(option);
        result.set(formats::info_key::JVMOptions, withOptions(use, options));
    }

    StagedStarts starts(plan, bundle, name, info, std::move(training), writeInfo);
    // One Java 24+ run writes its cache as it ends, keeping its method profiles too.
    const LastStart last = aotCache && plan.runs.size() == 1
                               ? writeCacheAtTheEnd(plan, starts, cache)
                               : dumpFromClassLists(plan, starts, cache, cacheKind);
    std::error_code error;
    if (!fs::is_regular_file(cache, error) || fs::file_size(cache, error) == 0)
        throw std::runtime_error(last.name + " left no " + cacheKind + " at Contents/Resources/" +
                                 fileName + ".\n" + trainingRunOutput(last.result));
    bundle_files::writeCacheInputs(bundle, cache);
    return result;
}

} // namespace bundle_make
