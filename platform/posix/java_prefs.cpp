#include "platform/posix/java_prefs.hpp"

#include "formats/prefs_xml.hpp"
#include "formats/unicode.hpp"
#include "sys/restrict_false_positive.hpp"
#include "sys/whole_file.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform::posix {

namespace {

constexpr std::string_view altAlphabet =
    "!\"#$%&'(),-.:;<>@[]^`_{|}~abcdefghijklmnopqrstuvwxyz0123456789+?";

bool isPlainFolderChar(char16_t c) {
    return c >= 0x20 && c <= 0x7E && c != '/' && c != '.' && c != '_';
}

bool isThere(const std::filesystem::path &path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The entries of a prefs.xml that is there, or absent (after one log line) when the
// file cannot be read or parsed.
std::optional<formats::Dictionary>
readEntries(const std::filesystem::path &file,
            const std::function<void(const std::string &)> &log) {
    const sys::WholeFile content = sys::readWholeFile(file.string());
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

std::map<std::string, std::string> jvmSystemProperties(const std::vector<std::string> &options,
                                                       const std::string &bundlePath) {
    std::map<std::string, std::string> properties;
    for (const std::string &entry : options) {
        if (!entry.starts_with("-D"))
            continue;
        std::string option;
        for (std::size_t at = 0;;) {
            const std::size_t found = entry.find("$APP_ROOT", at);
            option.append(entry, at, found == std::string::npos ? std::string::npos : found - at);
            if (found == std::string::npos)
                break;
            option += bundlePath;
            at = found + std::string_view("$APP_ROOT").size();
        }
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

std::string altBase64Encode(const std::vector<std::uint8_t> &bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1)
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2)
            group |= bytes[i + 2];
        text += altAlphabet[(group >> 18) & 0x3F];
        text += altAlphabet[(group >> 12) & 0x3F];
        text += left > 1 ? altAlphabet[(group >> 6) & 0x3F] : '=';
        text += left > 2 ? altAlphabet[group & 0x3F] : '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> altBase64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t digits = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            std::uint32_t sextet = 0;
            if (j < digits) {
                const std::size_t index = altAlphabet.find(text[i + j]);
                if (index == std::string_view::npos)
                    return std::nullopt;
                sextet = static_cast<std::uint32_t>(index);
            }
            group = (group << 6) | sextet;
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (digits > 2)
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (digits > 3)
            bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

std::optional<std::string> javaPrefsFolderName(std::string_view nodeName) {
    const auto units = formats::utf8ToUtf16(nodeName);
    if (!units)
        return std::nullopt;
    if (std::all_of(units->begin(), units->end(), isPlainFolderChar))
        return std::string(nodeName);
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : *units) {
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    }
    // GCC 12 at -O3 reports a false -Wrestrict here (restrict_false_positive.hpp).
    BL_RESTRICT_FALSE_POSITIVE_BEGIN
    return "_" + altBase64Encode(bytes);
    BL_RESTRICT_FALSE_POSITIVE_END
}

std::optional<std::string> javaPrefsNodeName(std::string_view folderName) {
    if (!folderName.starts_with('_'))
        return std::string(folderName);
    const auto bytes = altBase64Decode(folderName.substr(1));
    if (!bytes || bytes->size() % 2 != 0)
        return std::nullopt;
    std::u16string units;
    for (std::size_t i = 0; i < bytes->size(); i += 2)
        units += static_cast<char16_t>(((*bytes)[i] << 8) | (*bytes)[i + 1]);
    return formats::utf16ToUtf8(units);
}

std::optional<formats::Dictionary>
readJavaPrefsNode(const std::string &userRoot, const std::string &key,
                  const std::function<void(const std::string &)> &log) {
    const auto names = nodePath(key);
    if (!names)
        return std::nullopt;
    std::filesystem::path folder = userRoot;
    for (const auto &name : *names) {
        const auto folderName = javaPrefsFolderName(name);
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
        const auto childName = javaPrefsNodeName(childFolder);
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
