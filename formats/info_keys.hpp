// The names the bundle and the launcher agree on: the Info.plist keys with the kind
// each is read as, and the keys of the failure texts in Localizable.strings. The
// launch steps, the providers, bundle-make and bundle-inspect all take them from here.
#pragma once

#include <array>

namespace formats {

// How the launch reads a key's value.
enum class ValueKind {
    Text,           // a text
    TextList,       // a list of texts
    TextDictionary, // a dictionary whose values are texts
    Boolean,        // a boolean, a number or a text, by the boolean reading
    Presence,       // only whether the key is there counts; any value will do
};

namespace info_key {
inline constexpr const char *CFBundleName = "CFBundleName";
inline constexpr const char *CFBundleIdentifier = "CFBundleIdentifier";
inline constexpr const char *CFBundleExecutable = "CFBundleExecutable";
inline constexpr const char *CFBundleDevelopmentRegion = "CFBundleDevelopmentRegion";
inline constexpr const char *CFBundleInfoDictionaryVersion = "CFBundleInfoDictionaryVersion";
inline constexpr const char *CFBundlePackageType = "CFBundlePackageType";
inline constexpr const char *JVMDebug = "JVMDebug";
inline constexpr const char *WorkingDirectory = "WorkingDirectory";
inline constexpr const char *JVMRunPrivileged = "JVMRunPrivileged";
inline constexpr const char *JVMRuntime = "JVMRuntime";
inline constexpr const char *JVMVersion = "JVMVersion";
inline constexpr const char *JREPreferred = "JREPreferred";
inline constexpr const char *JDKPreferred = "JDKPreferred";
inline constexpr const char *JVMJNLPLauncher = "JVMJNLPLauncher";
inline constexpr const char *JVMOptions = "JVMOptions";
inline constexpr const char *JVMDefaultOptions = "JVMDefaultOptions";
inline constexpr const char *JVMArguments = "JVMArguments";
inline constexpr const char *JVMJARLauncher = "JVMJARLauncher";
inline constexpr const char *JVMMainClassName = "JVMMainClassName";
inline constexpr const char *JVMClassPath = "JVMClassPath";
inline constexpr const char *IgnorePSN = "IgnorePSN";
} // namespace info_key

// The WorkingDirectory that keeps the folder the launcher was started from, as a
// command-line tool's: the change to "." leaves the current directory as it is.
inline constexpr const char *kStartFolder = ".";

struct InfoKey {
    const char *name;
    ValueKind kind;
};

// Every Info.plist key a launch reads, with the kind it reads it as.
inline constexpr auto kInfoKeys = std::to_array<InfoKey>({
    {info_key::CFBundleIdentifier, ValueKind::Text},
    {info_key::CFBundleName, ValueKind::Text},
    {info_key::JVMDebug, ValueKind::Boolean},
    {info_key::WorkingDirectory, ValueKind::Text},
    {info_key::JVMRunPrivileged, ValueKind::Presence},
    {info_key::JVMRuntime, ValueKind::Text},
    {info_key::JVMVersion, ValueKind::Text},
    {info_key::JREPreferred, ValueKind::Boolean},
    {info_key::JDKPreferred, ValueKind::Boolean},
    {info_key::JVMJNLPLauncher, ValueKind::Text},
    {info_key::JVMOptions, ValueKind::TextList},
    {info_key::JVMDefaultOptions, ValueKind::TextDictionary},
    {info_key::JVMArguments, ValueKind::TextList},
    {info_key::JVMJARLauncher, ValueKind::Text},
    {info_key::JVMMainClassName, ValueKind::Text},
    {info_key::JVMClassPath, ValueKind::TextList},
    {info_key::IgnorePSN, ValueKind::Boolean},
});

// The keys of the texts a failed launch shows, looked up in the bundle's
// Localizable.strings.
namespace failure_key {
inline constexpr const char *JRELoadError = "JRELoadError";
inline constexpr const char *JRExLoadFullError = "JRExLoadFullError";
inline constexpr const char *JDKxLoadFullError = "JDKxLoadFullError";
inline constexpr const char *BundlePathContainsColon = "BundlePathContainsColon";
inline constexpr const char *MainClassNameRequired = "MainClassNameRequired";
inline constexpr const char *JavaDirectoryNotFound = "JavaDirectoryNotFound";
} // namespace failure_key

inline constexpr auto kFailureKeys = std::to_array<const char *>({
    failure_key::JRELoadError,
    failure_key::JRExLoadFullError,
    failure_key::JDKxLoadFullError,
    failure_key::BundlePathContainsColon,
    failure_key::MainClassNameRequired,
    failure_key::JavaDirectoryNotFound,
});

// The two failure texts that are formats: their one integer placeholder gets the
// required Java version.
inline constexpr auto kFormatFailureKeys = std::to_array<const char *>({
    failure_key::JRExLoadFullError,
    failure_key::JDKxLoadFullError,
});

} // namespace formats
