#include "platform/posix/java_prefs.hpp"

#include "formats/java_prefs_names.hpp"
#include "formats/prefs_xml.hpp"
#include "sys/whole_file.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform::posix {

namespace {

// Java keeps a value to 8 KB and a key to 80 characters; thousands of them fit.
constexpr std::size_t kPrefsFileLimit = std::size_t{16} * 1024 * 1024;

bool isThere(const std::filesystem::path &path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The entries of a prefs.xml that is there, or absent (after one log line) when the
// file cannot be read or parsed.
std::optional<formats::Dictionary>
readEntries(const std::filesystem::path &file,
            const std::function<void(const std::string &)> &log) {
    const sys::WholeFile content = sys::readWholeFile(file.string(), kPrefsFileLimit);
    if (!content.read()) {
        log("Ignoring the Java preferences file " + file.string() + ": it cannot be read (" +
            content.reason + ")");
        return std::nullopt;
    }
    formats::PrefsXml parsed = formats::parsePrefsXml(content.bytes);
    if (!parsed.entries) {
        log("Ignoring the Java preferences file " + file.string() + ": " + parsed.problem);
        return std::nullopt;
    }
    return std::move(parsed.entries);
}

// The components of "/a/b/c/", or absent when the key has another form.
std::optional<std::vector<std::string>> nodePath(const std::string &key) {
    if (key.size() < 2 || key.front() != '/' || key.back() != '/')
        return std::nullopt;
    std::vector<std::string> names;
    std::size_t start = 1;
    while (start < key.size()) {
        const std::size_t slash = key.find('/', start);
        if (slash == start)
            return std::nullopt;
        names.push_back(key.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}

} // namespace

std::string javaPrefsUserRoot(const std::string &home) {
    return home + "/.java/.userPrefs";
}

std::map<std::string, std::string> jvmSystemProperties(const std::vector<std::string> &options) {
    std::map<std::string, std::string> properties;
    for (const std::string &option : options) {
        if (!option.starts_with("-D"))
            continue;
        const std::size_t equals = option.find('=');
        const std::string name =
            option.substr(2, equals == std::string::npos ? equals : equals - 2);
        if (!name.empty())
            properties[name] = equals == std::string::npos ? "" : option.substr(equals + 1);
    }
    return properties;
}

std::optional<std::string>
javaPrefsUserRootFor(const std::map<std::string, std::string> &jvmProperties,
                     const std::optional<std::string> &databaseHome,
                     const std::optional<std::string> &homeVariable) {
    for (const char *property : {"java.util.prefs.userRoot", "user.home"})
        if (auto given = jvmProperties.find(property); given != jvmProperties.end())
            return javaPrefsUserRoot(given->second);
    // Only an absolute home counts: a relative one would be looked up in whatever the
    // working folder is.
    for (const auto *home : {&databaseHome, &homeVariable})
        if (*home && home->value().starts_with('/'))
            return javaPrefsUserRoot(**home);
    return std::nullopt;
}

std::optional<formats::Dictionary>
readJavaPrefsNode(const std::string &userRoot, const std::string &key,
                  const std::function<void(const std::string &)> &log) {
    const auto names = nodePath(key);
    if (!names)
        return std::nullopt;
    std::filesystem::path folder = userRoot;
    for (const auto &name : *names) {
        const auto folderName = formats::javaPrefsFolderName(name);
        if (!folderName)
            return std::nullopt;
        folder /= *folderName;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return std::nullopt;

    // A node without prefs.xml, or with one that is unusable, has no entries of its own;
    // its children are still read.
    formats::Dictionary node;
    if (const auto file = folder / "prefs.xml"; isThere(file))
        node = readEntries(file, log).value_or(formats::Dictionary());

    std::vector<std::string> childFolders;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kindError;
        if (it->is_directory(kindError))
            childFolders.push_back(it->path().filename().string());
    }
    if (error)
        log("Cannot list the Java preferences folder " + folder.string() + ": " + error.message());
    std::sort(childFolders.begin(), childFolders.end());

    for (const auto &childFolder : childFolders) {
        // Only a folder with prefs.xml is a stored node (the JDK writes one for every
        // node it flushes, empty ones included).
        const std::filesystem::path file = folder / childFolder / "prefs.xml";
        if (!isThere(file))
            continue;
        const auto childName = formats::javaPrefsNodeName(childFolder);
        if (!childName) {
            log("Ignoring the Java preferences folder " + (folder / childFolder).string() +
                ": its name is not an encoded node name");
            continue;
        }
        auto entries = readEntries(file, log);
        if (!entries)
            continue;
        node.set(*childName + "/", formats::Value(std::move(*entries)));
    }
    return node;
}

} // namespace platform::posix
