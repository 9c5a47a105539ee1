// The main bundle on Linux: found from the executable's path, its Info.plist read with
// libplist, its localized strings from the language folders under Contents/Resources.
#include "formats/info_keys.hpp"
#include "formats/plist_reader.hpp"
#include "formats/strings_file.hpp"
#include "platform/posix/languages.hpp"
#include "platform/posix/posix_platform.hpp"
#include "sys/bundle_executable.hpp"
#include "sys/path_text.hpp"
#include "sys/whole_file.hpp"

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// Far larger than any real bundle's Info.plist or strings file (a few KB, rarely a few
// hundred), small enough to read whole: a bundle of a few bytes that claims gigabytes
// is refused, not read.
constexpr std::size_t kInfoPlistLimit = std::size_t{8} * 1024 * 1024;
constexpr std::size_t kStringsFileLimit = std::size_t{8} * 1024 * 1024;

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

// The executable whose bundle this process belongs to: the path it was started by
// (execve's file name), followed link by link to the first one in a Contents/MacOS
// folder, else the real path of /proc/self/exe.
std::string launchedExecutable() {
    std::string resolved = resolvedExecutable("/proc/self/exe");
    // getauxval answers with the address of the file name as an integer.
    const auto *started =
        reinterpret_cast<const char *>(::getauxval(AT_EXECFN)); // NOLINT(performance-no-int-to-ptr)
    if (!started || !*started)
        return resolved;
    return sys::bundleExecutable(started, resolved);
}

formats::Dictionary readInfoDictionary(const std::string &path) {
    sys::WholeFile file = sys::readWholeFile(path, kInfoPlistLimit);
    if (file.status == sys::WholeFile::Status::Missing)
        return formats::Dictionary();
    if (file.status == sys::WholeFile::Status::Unreadable)
        throw std::runtime_error("The Info.plist at " + path + " cannot be read: " + file.reason +
                                 ".");
    formats::PropertyListRead read = formats::readPropertyList(file.bytes);
    if (!read.value)
        throw std::runtime_error("The Info.plist at " + path + " is not a valid property list" +
                                 (read.problem.empty() ? "" : ": " + read.problem) + ".");
    const std::optional<formats::Value> &root = read.value;
    if (const formats::Dictionary *dictionary = root->asDictionary())
        return *dictionary;
    throw std::runtime_error("The Info.plist at " + path +
                             " is not a valid property list: its top level is " +
                             formats::kindName(*root) + ", not a dictionary.");
}

} // namespace

PosixPlatform::PosixPlatform() : PosixPlatform(launchedExecutable()) {}

// Made absolute now: the launch changes the working folder later.
PosixPlatform::PosixPlatform(const std::string &executablePath)
    : executablePath_(sys::absolutePath(executablePath)) {}

std::string PosixPlatform::bundlePath() {
    if (!bundlePath_)
        bundlePath_ = sys::bundleOfExecutable(executablePath_);
    return *bundlePath_;
}

formats::Dictionary PosixPlatform::infoDictionary() {
    if (!info_)
        info_ = readInfoDictionary(sys::appendPathComponent(bundlePath(), "Contents/Info.plist"));
    return *info_;
}

std::string PosixPlatform::builtInPlugInsPath() {
    return sys::appendPathComponent(bundlePath(), "Contents/PlugIns");
}

std::optional<std::string> PosixPlatform::bundleIdentifier() {
    formats::Dictionary info = infoDictionary();
    // Of another kind than the key table accepts, the identifier is passed over.
    if (const formats::Value *identifier = info.find(formats::info_key::CFBundleIdentifier))
        if (formats::acceptsValue(*formats::findInfoKey(formats::info_key::CFBundleIdentifier),
                                  *identifier))
            return *identifier->asString();
    return std::nullopt;
}

std::string PosixPlatform::localizedString(const std::string &key) {
    if (!stringsLoaded_) {
        std::string resources = sys::appendPathComponent(bundlePath(), "Contents/Resources");
        formats::Dictionary info = infoDictionary();
        std::optional<std::string> developmentRegion;
        if (const formats::Value *region = info.find(formats::info_key::CFBundleDevelopmentRegion))
            if (formats::acceptsValue(
                    *formats::findInfoKey(formats::info_key::CFBundleDevelopmentRegion), *region))
                developmentRegion = *region->asString();
        std::vector<std::string> folders =
            directoryContents(resources).value_or(std::vector<std::string>());
        formats::Dictionary strings;
        for (const std::string &folder :
             resourceSearchOrder(preferredLanguages(environment()), folders, developmentRegion)) {
            std::string path = sys::appendPathComponent(
                folder.empty() ? resources : sys::appendPathComponent(resources, folder),
                "Localizable.strings");
            sys::WholeFile file = sys::readWholeFile(path, kStringsFileLimit);
            if (file.status == sys::WholeFile::Status::Missing)
                continue;
            if (file.status == sys::WholeFile::Status::Unreadable)
                throw std::runtime_error("The strings file " + path +
                                         " cannot be read: " + file.reason + ".");
            strings = formats::parseStringsFile(file.bytes, path);
            break;
        }
        strings_ = std::move(strings);
        stringsLoaded_ = true;
    }
    if (const formats::Value *text = strings_.find(key))
        if (const std::string *string = text->asString())
            return *string;
    return key;
}

} // namespace platform::posix
