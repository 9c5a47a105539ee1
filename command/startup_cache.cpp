#include "command/startup_cache.hpp"

#include "command/options.hpp"
#include "core/debug_log.hpp"
#include "core/info_values.hpp"
#include "formats/cache_inputs_list.hpp"
#include "formats/class_data_archive.hpp"
#include "formats/info_keys.hpp"
#include "formats/path_placeholders.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

namespace command {

namespace {

const std::string kAotCacheOption = "-XX:AOTCache=";
const std::string kArchiveOption = "-XX:SharedArchiveFile=";
// Far more than a list of a thousand jars; the cache's own line comes last, so a list
// cut short here only leaves the cache as the bundle names it.
constexpr std::size_t kLongestInputsList = std::size_t{1} << 20;

// A heap size as the JVM reads it ("40g", "512M", "1048576"); absent when it is none.
std::optional<std::uint64_t> heapSize(const std::string &text) {
    std::uint64_t value = 0;
    std::size_t at = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (value > (UINT64_MAX - 9) / 10)
            return UINT64_MAX;
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
    }
    if (at == 0 || text.size() > at + 1)
        return std::nullopt;
    int shift = 0;
    if (at < text.size()) {
        switch (text[at]) {
        case 'k':
        case 'K':
            shift = 10;
            break;
        case 'm':
        case 'M':
            shift = 20;
            break;
        case 'g':
        case 'G':
            shift = 30;
            break;
        case 't':
        case 'T':
            shift = 40;
            break;
        default:
            return std::nullopt;
        }
    }
    return value > (UINT64_MAX >> shift) ? UINT64_MAX : value << shift;
}

// "-XX:+Name" gives true, "-XX:-Name" false, anything else nothing.
std::optional<bool> flag(const std::string &option, const char *name) {
    for (const bool on : {true, false})
        if (option == std::string("-XX:") + (on ? '+' : '-') + name)
            return on;
    return std::nullopt;
}

std::string afterPrefix(const std::string &text, const std::string &prefix) {
    return text.starts_with(prefix) ? text.substr(prefix.size()) : std::string();
}

// The options a training run had, placeholders replaced as the JVM gets them: the
// bundle's own, with its default options as the bundle holds them (bundle-make trains
// without the packager's overrides).
std::vector<std::string> trainedOptions(const core::LaunchState &state) {
    std::vector<std::string> options;
    for (const core::Entry &option : state.options)
        options.push_back(
            formats::expandOption(option.text, state.bundlePath, state.runtimePath.value_or("")));
    if (auto defaults = core::infoTextDictionary(state.info, formats::info_key::JVMDefaultOptions))
        for (const auto &entry : defaults->entries())
            if (const std::string *text = entry.second.asString())
                options.push_back(formats::expandAppRoot(*text, state.bundlePath));
    return options;
}

std::string describe(const std::vector<std::string> &options) {
    std::string text;
    for (const std::string &option : options)
        text += (text.empty() ? "" : " ") + option;
    return text;
}

// How the first jar whose time or size differs from the list's line changed, in
// words, or nothing when each is as recorded.
std::optional<std::string> changedJar(const core::LaunchState &state, platform::Platform &platform,
                                      const std::map<std::string, sys::FileStamp> &stamped) {
    for (const auto &[path, recorded] : stamped) {
        const std::optional<sys::FileStamp> now = platform.fileStamp(state.bundlePath + "/" + path);
        if (!now)
            return "was made with " + path + ", which is gone";
        if (now->size != recorded.size)
            return "was made with " + path + ", whose size changed since";
        if (now->modifiedSeconds != recorded.modifiedSeconds)
            return "was made with " + path +
                   ", whose modification time changed since (a copy that does not keep file "
                   "times changes it; cp -p, rsync -t and ditto keep them)";
    }
    return std::nullopt;
}

struct Unusable {
    std::string why;
    bool remake = true; // a new bundle mends it, not the user's options
};

// Why the JVM could not use the cache at `file`, or nothing when it could.
std::optional<Unusable> whyUnusable(const core::LaunchState &state, platform::Platform &platform,
                                    const std::string &file, bool aotCache) {
    const std::optional<sys::FileEnds> ends = platform.fileEnds(file, formats::kCacheSampleBytes);
    if (!ends)
        return Unusable{platform.fileKind(file) == platform::FileKind::Missing ? "is not there"
                                                                               : "cannot be read"};
    // A list made by bundle-make names the cache itself by its path in the bundle; the
    // last line for that path counts. A cache without a list, or a list without that
    // line, was not made by this bundle-make: it is left as the bundle names it.
    const std::string prefix = state.bundlePath + "/";
    // The jars' times and sizes as the list records them, by path, the last line counting.
    std::map<std::string, sys::FileStamp> stamped;
    if (file.starts_with(prefix)) {
        const std::string inBundle = file.substr(prefix.size());
        std::optional<formats::CacheInput> recorded;
        if (auto list = platform.fileStart(file + ".inputs", kLongestInputsList))
            for (formats::CacheInput &input : formats::parseCacheInputsList(*list)) {
                if (const std::optional<std::int64_t> time = formats::modificationTimeOf(input))
                    stamped[input.path] = {*time, input.size};
                else if (input.path == inBundle)
                    recorded = std::move(input);
            }
        if (recorded &&
            (recorded->size != ends->size ||
             recorded->fingerprint != formats::sampledFingerprint(ends->head, ends->tail)))
            return Unusable{"is not the file bundle-make made (its size or its bytes "
                            "changed since)"};
    }
    const bool staticArchive =
        formats::classDataArchiveKind(ends->head) == formats::ClassDataArchiveKind::Static;
    // A Java 17-23 JVM refuses a static archive named by -XX:SharedArchiveFile as a whole
    // when a jar's time or size is not the one at the dump, and then maps no other in
    // its place; a dynamic archive leaves it the default one, and an AOT cache does not
    // look at the times.
    if (!aotCache && staticArchive)
        if (std::optional<std::string> why = changedJar(state, platform, stamped))
            return Unusable{*why + ", and the JVM would share no class with it"};
    // A static archive, which every AOT cache is, serves no class at all to a JVM that
    // lays objects out otherwise; a dynamic one leaves it the runtime's default archive.
    if (aotCache || staticArchive) {
        // This start's options in the JVM's order, with what the environment adds.
        formats::Dictionary defaults;
        for (std::size_t i = 0; i < state.defaultOptions.size(); ++i)
            defaults.set(std::to_string(i), state.defaultOptions[i].text);
        const std::vector<std::string> now =
            command::jvmOptionsInTheJvmsOrder(state, defaults, platform);
        const std::vector<std::string> trained = trainedOptions(state);
        if (!(objectLayoutOf(trained) == objectLayoutOf(now))) {
            std::vector<std::string> added;
            for (const std::string &option : now)
                if (std::find(trained.begin(), trained.end(), option) == trained.end())
                    added.push_back(option);
            return Unusable{"holds objects laid out for the bundle's own options, and the "
                            "options this start adds to them (" +
                                describe(added) +
                                ", from the user's defaults or the environment) lay them "
                                "out another way",
                            false};
        }
    }
    return std::nullopt;
}

} // namespace

ObjectLayout objectLayoutOf(const std::vector<std::string> &options) {
    ObjectLayout layout;
    std::optional<bool> compressedOops;
    bool zgc = false;
    std::uint64_t maximumHeap = 0;
    std::uint64_t initialHeap = 0;
    for (const std::string &option : options) {
        if (auto on = flag(option, "UseCompressedOops"))
            compressedOops = *on;
        if (auto on = flag(option, "UseCompressedClassPointers"))
            layout.compressedClassPointers = *on;
        if (auto on = flag(option, "UseCompactObjectHeaders"))
            layout.compactHeaders = *on;
        if (option.starts_with("-XX:+Use") && option.ends_with("GC"))
            zgc = option == "-XX:+UseZGC"; // the last collector chosen counts
        if (option == "-XX:-UseZGC")
            zgc = false;
        if (option.starts_with("-XX:ObjectAlignmentInBytes="))
            layout.alignment = afterPrefix(option, "-XX:ObjectAlignmentInBytes=");
        for (const char *prefix : {"-Xmx", "-XX:MaxHeapSize="})
            if (auto size = heapSize(afterPrefix(option, prefix)))
                maximumHeap = *size;
        for (const char *prefix : {"-Xms", "-XX:InitialHeapSize="})
            if (auto size = heapSize(afterPrefix(option, prefix)))
                initialHeap = *size;
    }
    // Compressed pointers reach 4 GiB times the alignment; the JVM keeps room for the
    // null page, a heap region (32 MiB at most for G1) below that.
    std::uint64_t alignment = 8;
    if (auto given = heapSize(layout.alignment); given && *given >= 8 && *given <= 256)
        alignment = *given;
    const std::uint64_t reach = (alignment << 32) - (std::uint64_t{32} << 20);
    layout.compressedOops =
        compressedOops.value_or(true) && !zgc && std::max(maximumHeap, initialHeap) <= reach;
    return layout;
}

void leaveOutUnusableStartupCache(core::LaunchState &state, platform::Platform &platform) {
    state.startupCachesLeftOut.clear();
    for (auto entry = state.options.begin(); entry != state.options.end();) {
        const std::string option = formats::expandJvmRuntime(
            formats::expandAppRoot(entry->text, state.bundlePath), state.runtimePath.value_or(""));
        const bool aotCache = option.starts_with(kAotCacheOption);
        const std::string file = afterPrefix(option, aotCache ? kAotCacheOption : kArchiveOption);
        // A Java 17 list of archives ("base.jsa:top.jsa") is left as it is.
        const std::optional<Unusable> unusable =
            file.empty() || (!aotCache && file.find(':') != std::string::npos)
                ? std::nullopt
                : whyUnusable(state, platform, file, aotCache);
        if (!unusable) {
            ++entry;
            continue;
        }
        const std::string shown = file.starts_with(state.bundlePath + "/")
                                      ? file.substr(state.bundlePath.size() + 1)
                                      : file;
        std::string reason = "The start-up cache " + shown + " (JVMOptions " + entry->text + ") " +
                             unusable->why +
                             ": the launch leaves it out, and the application starts as it "
                             "would without one.";
        if (unusable->remake)
            reason += " Make the bundle again (bundle-make --replace).";
        core::debugLogIf(state.isDebugging, platform, core::kLaunchTag,
                         "Start-up cache left out: " + reason);
        state.startupCachesLeftOut.push_back(std::move(reason));
        entry = state.options.erase(entry);
    }
}

} // namespace command
