// The main bundle on Linux: found from the executable's path, its Info.plist read with
// libplist, its localized strings from the language folders under Contents/Resources.
#include "platform/path_text.hpp"
#include "platform/posix/languages.hpp"
#include "platform/posix/plist_reader.hpp"
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/strings_file.hpp"
#include "platform/posix/whole_file.hpp"

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace platform::posix {

namespace {

std::string absolutePath(const std::string &path) {
    if (!path.empty() && path.front() == '/')
        return path;
    char *folder = ::getcwd(nullptr, 0);
    if (!folder)
        return path;
    std::string result = appendPathComponent(folder, path);
    std::free(folder);
    return result;
}

// The real path of a link such as /proc/self/exe; its target as read when the file is
// gone (the kernel then appends " (deleted)"), or the link itself as a last resort.
std::string resolvedExecutable(const std::string &link) {
    if (char *real = ::realpath(link.c_str(), nullptr)) {
        std::string result(real);
        std::free(real);
        return result;
    }
    char target[PATH_MAX];
    ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof target)
        return std::string(target, static_cast<std::size_t>(length));
    return link;
}

// X for X/Contents/MacOS/executable, else the executable's folder.
std::string bundleOfExecutable(const std::string &executable) {
    std::size_t slash = executable.find_last_of('/');
    std::string folder =
        slash == 0 || slash == std::string::npos ? "/" : executable.substr(0, slash);
    const std::string inBundle = "/Contents/MacOS";
    if (folder.ends_with(inBundle)) {
        std::string bundle = folder.substr(0, folder.size() - inBundle.size());
        return bundle.empty() ? "/" : bundle;
    }
    return folder;
}

Dictionary readInfoDictionary(const std::string &path) {
    WholeFile file = readWholeFile(path);
    if (file.status == WholeFile::Status::Missing)
        return Dictionary();
    if (file.status == WholeFile::Status::Unreadable)
        throw std::runtime_error("The Info.plist at " + path + " cannot be read: " + file.reason +
                                 ".");
    PropertyListRead read = readPropertyList(file.bytes);
    if (!read.value)
        throw std::runtime_error("The Info.plist at " + path + " is not a valid property list" +
                                 (read.problem.empty() ? "" : ": " + read.problem) + ".");
    const std::optional<Value> &root = read.value;
    if (const Dictionary *dictionary = root->asDictionary())
        return *dictionary;
    throw std::runtime_error("The Info.plist at " + path +
                             " is not a valid property list: its top level is " + kindName(*root) +
                             ", not a dictionary.");
}

} // namespace

PosixPlatform::PosixPlatform() : PosixPlatform(resolvedExecutable("/proc/self/exe")) {}

// Made absolute now: the launch changes the working folder later.
PosixPlatform::PosixPlatform(const std::string &executablePath)
    : executablePath_(absolutePath(executablePath)) {}

std::string PosixPlatform::bundlePath() {
    if (!bundlePath_)
        bundlePath_ = bundleOfExecutable(executablePath_);
    return *bundlePath_;
}

Dictionary PosixPlatform::infoDictionary() {
    if (!info_)
        info_ = readInfoDictionary(appendPathComponent(bundlePath(), "Contents/Info.plist"));
    return *info_;
}

std::string PosixPlatform::builtInPlugInsPath() {
    return appendPathComponent(bundlePath(), "Contents/PlugIns");
}

std::optional<std::string> PosixPlatform::bundleIdentifier() {
    Dictionary info = infoDictionary();
    if (const Value *identifier = info.find("CFBundleIdentifier"))
        if (const std::string *text = identifier->asString())
            return *text;
    return std::nullopt;
}

std::string PosixPlatform::localizedString(const std::string &key) {
    if (!stringsLoaded_) {
        std::string resources = appendPathComponent(bundlePath(), "Contents/Resources");
        Dictionary info = infoDictionary();
        std::optional<std::string> developmentRegion;
        if (const Value *region = info.find("CFBundleDevelopmentRegion"))
            if (const std::string *text = region->asString())
                developmentRegion = *text;
        std::vector<std::string> folders =
            directoryContents(resources).value_or(std::vector<std::string>());
        Dictionary strings;
        for (const std::string &folder :
             resourceSearchOrder(preferredLanguages(environment()), folders, developmentRegion)) {
            std::string path = appendPathComponent(
                folder.empty() ? resources : appendPathComponent(resources, folder),
                "Localizable.strings");
            WholeFile file = readWholeFile(path);
            if (file.status == WholeFile::Status::Missing)
                continue;
            if (file.status == WholeFile::Status::Unreadable)
                throw std::runtime_error("The strings file " + path +
                                         " cannot be read: " + file.reason + ".");
            strings = parseStringsFile(file.bytes, path);
            break;
        }
        strings_ = std::move(strings);
        stringsLoaded_ = true;
    }
    if (const Value *text = strings_.find(key))
        if (const std::string *string = text->asString())
            return *string;
    return key;
}

} // namespace platform::posix
