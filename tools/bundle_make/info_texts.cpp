#include "tools/bundle_make/info_texts.hpp"

#include "tools/bundle_make/input_checks.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <set>
#include <string_view>

namespace bundle_make {

namespace {

struct OwnKey {
    std::string_view key;
    std::string_view how; // how the packager gives it instead
};

// The keys bundle-make writes from its own options or always.
constexpr OwnKey kOwnKeys[] = {
    {"CFBundleName", "with --name"},
    {"CFBundleExecutable", "from --name"},
    {"CFBundleIdentifier", "with --identifier"},
    {"CFBundleDevelopmentRegion", "always as en"},
    {"CFBundleInfoDictionaryVersion", "always as 6.0"},
    {"CFBundlePackageType", "always as APPL"},
    {"NSHighResolutionCapable", "always as true"},
    {"CFBundleShortVersionString", "with --app-version"},
    {"CFBundleVersion", "with --app-version"},
    {"CFBundleIconFile", "with --icon"},
    {"CFBundleDocumentTypes", "with --file-type"},
    {"NSHumanReadableCopyright", "with --copyright"},
    {"LSApplicationCategoryType", "with --category"},
    {"LSMinimumSystemVersion", "with --minimum-system-version"},
    {"JVMMainClassName", "with --main-class"},
    {"JVMJARLauncher", "with --jar-launcher"},
    {"JVMJNLPLauncher", "with --jnlp"},
    {"JVMClassPath", "from the --jar options"},
    {"JVMOptions", "with --option"},
    {"JVMDefaultOptions", "with --default-option"},
    {"JVMArguments", "with --argument"},
    {"JVMRuntime", "with --runtime"},
    {"JVMVersion", "with --jvm-version"},
    {"WorkingDirectory", "with --working-directory"},
    {"JVMDebug", "with --debug"},
    {"IgnorePSN", "with --ignore-psn"},
};

// Keys whose value is a boolean, a number, a list or a dictionary: a text there would
// be misread or ignored.
constexpr std::string_view kNonTextKeys[] = {
    "JREPreferred",
    "JDKPreferred",
    "LSUIElement",
    "LSBackgroundOnly",
    "LSRequiresNativeExecution",
    "LSMultipleInstancesProhibited",
    "LSFileQuarantineEnabled",
    "LSArchitecturePriority",
    "LSEnvironment",
    "LSMinimumSystemVersionByArchitecture",
    "NSSupportsAutomaticGraphicsSwitching",
    "NSRequiresAquaSystemAppearance",
    "NSAppleScriptEnabled",
    "NSSupportsSuddenTermination",
    "NSAppTransportSecurity",
    "NSServices",
    "CFBundleURLTypes",
    "CFBundleLocalizations",
    "CFBundleAllowMixedLocalizations",
    "CFBundleIcons",
    "UTExportedTypeDeclarations",
    "UTImportedTypeDeclarations",
};

} // namespace

void checkExtraInfoTexts(const std::vector<std::pair<std::string, std::string>> &texts) {
    std::set<std::string> given;
    for (const auto &[key, value] : texts) {
        checkPlistText("--info", key);
        checkPlistText("--info " + key, value);
        for (const OwnKey &own : kOwnKeys)
            if (key == own.key)
                throw UsageError("--info " + key + ": bundle-make writes this key itself, " +
                                 std::string(own.how) + ".");
        for (std::string_view nonText : kNonTextKeys)
            if (key == nonText)
                throw UsageError("--info " + key +
                                 ": this key's value is not a text (a boolean, a list or a "
                                 "dictionary), and --info writes only texts.");
        if (!given.insert(key).second)
            throw UsageError("--info gives the key " + key + " twice.");
    }
}

void addExtraInfoTexts(formats::Dictionary &info,
                       const std::vector<std::pair<std::string, std::string>> &texts) {
    for (const auto &[key, value] : texts)
        info.set(key, value);
}

} // namespace bundle_make
