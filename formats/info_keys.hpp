// The names the bundle and the launcher agree on: the Info.plist keys with the kinds
// the launch accepts for each and what it does with any other, and the keys of the
// failure texts in Localizable.strings. The launch steps, the providers, bundle-make
// and bundle-inspect all take them from here.
#pragma once

#include "formats/value.hpp"

#include <array>
#include <string_view>

namespace formats {

// How the launch reads a key's value, and so which kinds it accepts.
enum class ValueKind {
    Text,           // a text
    TextList,       // a list of texts
    TextDictionary, // a dictionary whose values are texts
    Boolean,        // a boolean, a number or a text, by the boolean reading
    Presence,       // only whether the key is there counts; any value will do
    Description,    // any value, shown as a log line shows it
};

// What the launch does with a value of a kind it does not accept.
enum class OtherKind {
    Stops,      // the launch stops, with a reason naming the key and the kinds it accepts
    PassedOver, // the launch goes on as if the key were absent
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
    OtherKind otherwise;
};

// Every Info.plist key a launch reads, with the kinds it accepts and what it does with
// another. The launch's readers (core/info_values.hpp, the providers' bundle
// identifier and development region) and bundle-inspect's checks all follow this.
inline constexpr auto kInfoKeys = std::to_array<InfoKey>({
    {info_key::CFBundleIdentifier, ValueKind::Text, OtherKind::PassedOver},
    {info_key::CFBundleDevelopmentRegion, ValueKind::Text, OtherKind::PassedOver},
    {info_key::CFBundleName, ValueKind::Description, OtherKind::Stops},
    {info_key::JVMDebug, ValueKind::Boolean, OtherKind::Stops},
    {info_key::WorkingDirectory, ValueKind::Text, OtherKind::Stops},
    {info_key::JVMRunPrivileged, ValueKind::Presence, OtherKind::Stops},
    {info_key::JVMRuntime, ValueKind::Text, OtherKind::Stops},
    {info_key::JVMVersion, ValueKind::Text, OtherKind::Stops},
    {info_key::JREPreferred, ValueKind::Boolean, OtherKind::Stops},
    {info_key::JDKPreferred, ValueKind::Boolean, OtherKind::Stops},
    {info_key::JVMJNLPLauncher, ValueKind::Text, OtherKind::Stops},
    {info_key::JVMOptions, ValueKind::TextList, OtherKind::Stops},
    {info_key::JVMDefaultOptions, ValueKind::TextDictionary, OtherKind::Stops},
    {info_key::JVMArguments, ValueKind::TextList, OtherKind::Stops},
    {info_key::JVMJARLauncher, ValueKind::Text, OtherKind::Stops},
    {info_key::JVMMainClassName, ValueKind::Text, OtherKind::Stops},
    {info_key::JVMClassPath, ValueKind::TextList, OtherKind::Stops},
    {info_key::IgnorePSN, ValueKind::Boolean, OtherKind::Stops},
});

// The row of a key the launch reads; null for any other name.
const InfoKey *findInfoKey(std::string_view name);

// Whether the launch takes the value as the key's row says it reads it. Presence and
// Description take every value.
bool acceptsValue(const InfoKey &key, const Value &value);

// The kinds a row accepts, as a reason names them: "a text", "a list of texts", ...
const char *acceptedKinds(ValueKind kind);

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
