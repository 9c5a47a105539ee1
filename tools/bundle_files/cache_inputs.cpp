#include "tools/bundle_files/cache_inputs.hpp"

#include "formats/cache_inputs_list.hpp"
#include "sys/file_ends.hpp"
#include "tools/bundle_files/new_file.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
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

Fingerprint fingerprintOf(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    formats::Fnv1a hash;
    std::uintmax_t size = 0;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        hash.add({buffer, static_cast<std::size_t>(in.gcount())});
        size += static_cast<std::uintmax_t>(in.gcount());
    }
    return {hash.text(), size};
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
        Fingerprint print = fingerprintOf(bundle / input);
        list.push_back({std::move(print.hash), print.size, input});
    }
    list.push_back(sampledEntryOf(cache, cache.lexically_relative(bundle).string()));
    // A new file of the bundle being made; a full disk is reported as the system says.
    writeNewFile(cache.string() + ".inputs", formats::writeCacheInputsList(list));
}

std::vector<std::string> changedCacheInputs(const fs::path &bundle) {
    std::vector<std::string> problems;
    for (const char *name : kCacheNames) {
        const fs::path cache = bundle / "Contents/Resources" / name;
        std::ifstream list(cache.string() + ".inputs");
        if (!list || !fs::exists(cache))
            continue;
        std::ostringstream text;
        text << list.rdbuf();
        // A file listed twice counts as its last line says.
        std::map<std::string, Fingerprint> recorded;
        // The cache's own entry is the launch's to check: it leaves a cache that is not
        // the one listed out, and says so in the launch's record.
        const std::string own = "Contents/Resources/" + std::string(name);
        for (formats::CacheInput &input : formats::parseCacheInputsList(text.str()))
            if (input.path != own)
                recorded[input.path] = {std::move(input.fingerprint), input.size};
        std::vector<std::string> changed;
        const std::vector<std::string> now = inputsOf(bundle);
        for (const auto &[input, print] : recorded) {
            if (std::find(now.begin(), now.end(), input) == now.end())
                changed.push_back(input + " is gone");
            else if (!(fingerprintOf(bundle / input) == print))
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
