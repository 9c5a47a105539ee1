#include "tools/bundle_files/cache_inputs.hpp"

#include "formats/cache_inputs_list.hpp"
#include "sys/file_descriptor.hpp"
#include "sys/file_ends.hpp"
#include "sys/file_stamp.hpp"
#include "sys/regular_file.hpp"
#include "sys/retry_interrupted.hpp"
#include "sys/whole_file.hpp"
#include "tools/bundle_files/new_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace bundle_files {

namespace {

const char *const kCacheNames[] = {"Java.aot", "Java.jsa"};

struct Fingerprint {
    std::string hash; // 64-bit FNV-1a of the content, in hex
    std::uintmax_t size = 0;
    bool operator==(const Fingerprint &) const = default;
};

// A list names a line per jar and runtime: a few KB.
constexpr std::size_t kInputsListLimit = std::size_t{4} * 1024 * 1024;
// Larger than any jar or module image a cache is made from (a JDK's lib/modules is
// about 150 MB). A bigger file, or one that grows past this, is not read to the end.
constexpr std::uint64_t kLargestInput = std::uint64_t{4} << 30;

// The fingerprint of a regular file, or why it has none: opened without blocking and
// read no further than kLargestInput, so that a link in the bundle to a device, a FIFO
// or a file of the system that never ends costs nothing.
std::optional<Fingerprint> fingerprintOf(const fs::path &file, std::string &why) {
    const sys::OpenedFile opened = sys::openRegularFile(file.string());
    switch (opened.status) {
    case sys::OpenedFile::Status::Opened:
        break;
    case sys::OpenedFile::Status::Missing:
    case sys::OpenedFile::Status::Failed:
        why = std::strerror(opened.error);
        return std::nullopt;
    case sys::OpenedFile::Status::Folder:
    case sys::OpenedFile::Status::NotRegular:
        why = "not a regular file";
        return std::nullopt;
    }
    const sys::FileDescriptor &fd = opened.descriptor;
    formats::Fnv1a hash;
    std::uintmax_t size = 0;
    char buffer[1 << 16];
    for (;;) {
        if (opened.size > kLargestInput || size > kLargestInput) {
            why = "larger than " + sys::sizeLimitText(kLargestInput);
            return std::nullopt;
        }
        const ssize_t count =
            sys::retryInterrupted([&] { return ::read(fd.get(), buffer, sizeof buffer); });
        if (count < 0) {
            why = std::strerror(errno);
            return std::nullopt;
        }
        if (count == 0)
            break;
        hash.add({buffer, static_cast<std::size_t>(count)});
        size += static_cast<std::uintmax_t>(count);
    }
    return Fingerprint{hash.text(), size};
}

// The cache's own entry: its size and the fingerprint of its two ends, which the
// launch checks at every start.
formats::CacheInput sampledEntryOf(const fs::path &cache, std::string path) {
    const std::optional<sys::FileEnds> ends =
        sys::readFileEnds(cache.string(), formats::kCacheSampleBytes);
    if (!ends)
        throw std::runtime_error("the start-up cache " + cache.string() + " cannot be read.");
    return {formats::sampledFingerprint(ends->head, ends->tail), ends->size, std::move(path)};
}

// The files a cache depends on, by their path in the bundle: the jars of
// Contents/Java and each runtime's module image.
std::vector<std::string> inputsOf(const fs::path &bundle) {
    std::vector<std::string> inputs;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(bundle / "Contents/Java", error))
        if (entry.path().extension() == ".jar" && fs::is_regular_file(entry.path(), error))
            inputs.push_back("Contents/Java/" + entry.path().filename().string());
    for (const auto &entry : fs::directory_iterator(bundle / "Contents/PlugIns", error)) {
        const fs::path modules = entry.path() / "Contents/Home/lib/modules";
        if (fs::is_regular_file(modules, error))
            inputs.push_back(modules.lexically_relative(bundle).string());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

void writeCacheInputs(const fs::path &bundle, const fs::path &cache) {
    std::vector<formats::CacheInput> list;
    for (const std::string &input : inputsOf(bundle)) {
        // A JVM checks each jar of its class path against what its static archive
        // recorded, by time and size; the runtime's own image it does not.
        if (input.starts_with("Contents/Java/"))
            if (const std::optional<sys::FileStamp> stamp =
                    sys::readFileStamp((bundle / input).string()))
                list.push_back(
                    formats::modificationTimeEntry(stamp->modifiedSeconds, stamp->size, input));
        std::string why;
        std::optional<Fingerprint> print = fingerprintOf(bundle / input, why);
        if (!print)
            throw std::runtime_error("The start-up cache's input " + (bundle / input).string() +
                                     " cannot be read: " + why + ".");
        list.push_back({std::move(print->hash), print->size, input});
    }
    list.push_back(sampledEntryOf(cache, cache.lexically_relative(bundle).string()));
    // A new file of the bundle being made; a full disk is reported as the system says.
    writeNewFile(cache.string() + ".inputs", formats::writeCacheInputsList(list));
}

std::vector<std::string> changedCacheInputs(const fs::path &bundle) {
    std::vector<std::string> problems;
    for (const char *name : kCacheNames) {
        const fs::path cache = bundle / "Contents/Resources" / name;
        std::error_code error;
        const std::string listPath = cache.string() + ".inputs";
        const sys::WholeFile list = sys::readWholeFile(listPath, kInputsListLimit);
        if (list.status == sys::WholeFile::Status::Missing || !fs::exists(cache, error))
            continue;
        if (!list.read()) {
            problems.push_back("The list of what the start-up cache Contents/Resources/" +
                               std::string(name) + " was made from, " + listPath +
                               ", cannot be read: " + list.reason + ".");
            continue;
        }
        // A file listed twice counts as its last line says.
        std::map<std::string, Fingerprint> recorded;
        // The cache's own entry is the launch's to check: it leaves a cache that is not
        // the one listed out, and says so in the launch's record.
        const std::string own = "Contents/Resources/" + std::string(name);
        // A jar's time is the launch's to compare too: it leaves out a static archive
        // whose jars were copied without their times.
        for (formats::CacheInput &input : formats::parseCacheInputsList(list.bytes))
            if (input.path != own && !formats::isModificationTimeEntry(input))
                recorded[input.path] = {std::move(input.fingerprint), input.size};
        std::vector<std::string> changed;
        const std::vector<std::string> now = inputsOf(bundle);
        for (const auto &[input, print] : recorded) {
            if (std::find(now.begin(), now.end(), input) == now.end())
                changed.push_back(input + " is gone");
            else if (std::string why; fingerprintOf(bundle / input, why) != print)
                changed.push_back(input + " has changed");
        }
        for (const std::string &input : now)
            if (!recorded.contains(input))
                changed.push_back(input + " was added");
        if (changed.empty())
            continue;
        std::string what;
        for (const std::string &item : changed)
            what += (what.empty() ? "" : ", ") + item;
        problems.push_back("The start-up cache Contents/Resources/" + std::string(name) +
                           " was made for other jars or another runtime (" + what +
                           "); the JVM may serve classes of the old jars or start without "
                           "it. Make the bundle again (bundle-make --replace).");
    }
    return problems;
}

} // namespace bundle_files
