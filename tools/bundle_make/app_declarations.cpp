#include "tools/bundle_make/app_declarations.hpp"

#include "tools/bundle_make/input_checks.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace bundle_make {

namespace {

constexpr std::string_view kCategoryPrefix = "public.app-category.";

// Apple's values of LSApplicationCategoryType, after the prefix.
constexpr std::string_view kCategories[] = {
    "business",
    "developer-tools",
    "education",
    "entertainment",
    "finance",
    "games",
    "action-games",
    "adventure-games",
    "arcade-games",
    "board-games",
    "card-games",
    "casino-games",
    "dice-games",
    "educational-games",
    "family-games",
    "kids-games",
    "music-games",
    "puzzle-games",
    "racing-games",
    "role-playing-games",
    "simulation-games",
    "sports-games",
    "strategy-games",
    "trivia-games",
    "word-games",
    "graphics-design",
    "healthcare-fitness",
    "lifestyle",
    "medical",
    "music",
    "news",
    "photography",
    "productivity",
    "reference",
    "social-networking",
    "sports",
    "travel",
    "utilities",
    "video",
    "weather",
};

constexpr std::string_view kRoles[] = {"Editor", "Viewer", "Shell", "None"};

// The oldest macOS the launcher is built for.
constexpr int kLauncherMacOSMajor = 10;
constexpr int kLauncherMacOSMinor = 13;

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string checkedExtension(const std::string &option, std::string extension) {
    if (extension.starts_with("."))
        extension.erase(0, 1);
    if (extension.empty())
        throw UsageError(option + " names an empty extension.");
    for (char c : extension)
        if (c == '.' || c == '/' || c == ':' || c == '*' ||
            std::isspace(static_cast<unsigned char>(c)))
            throw UsageError(option + ": the extension " + extension + " holds '" +
                             std::string(1, c) +
                             "'; give the part after the last dot, such as txt.");
    checkPlistText(option, extension);
    return extension;
}

DocumentType parseFileType(const std::string &given) {
    const std::string option = "--file-type " + given;
    DocumentType type;
    type.given = given;
    const std::vector<std::string> fields = split(given, ';');
    for (const std::string &extension : split(fields[0], ','))
        type.extensions.push_back(checkedExtension(option, extension));
    std::optional<std::string> name;
    std::optional<std::string> role;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::size_t equals = fields[i].find('=');
        const std::string key = fields[i].substr(0, equals);
        if (equals == std::string::npos || (key != "name" && key != "role" && key != "icon"))
            throw UsageError(option + ": '" + fields[i] +
                             "' is not name=NAME, role=ROLE or icon=FILE.icns.");
        const std::string value = fields[i].substr(equals + 1);
        std::optional<std::string> &field = key == "name" ? name : key == "role" ? role : type.icon;
        if (field)
            throw UsageError(option + " gives " + key + " twice.");
        if (value.empty())
            throw UsageError(option + " gives an empty " + key + ".");
        checkPlistText(option, value);
        field = value;
    }
    if (role && std::find(std::begin(kRoles), std::end(kRoles), *role) == std::end(kRoles))
        throw UsageError(option + ": the role " + *role +
                         " is none of Editor, Viewer, Shell and None.");
    std::string capitals = type.extensions[0];
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    type.name = name.value_or(capitals + " document");
    type.role = role.value_or("Editor");
    return type;
}

} // namespace

std::vector<DocumentType> parseFileTypes(const std::vector<std::string> &given) {
    std::vector<DocumentType> types;
    std::set<std::string> claimed;
    for (const std::string &text : given) {
        DocumentType type = parseFileType(text);
        for (const std::string &extension : type.extensions) {
            std::string lower = extension;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The Finder matches extensions whatever their case.
            if (!claimed.insert(lower).second)
                throw UsageError("--file-type " + text + ": the extension " + extension +
                                 " is already given by another --file-type.");
        }
        types.push_back(std::move(type));
    }
    return types;
}

formats::Array documentTypesValue(const std::vector<DocumentType> &types,
                                  const std::vector<std::optional<std::string>> &iconNames) {
    formats::Array entries;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const DocumentType &type = types[i];
        formats::Dictionary entry;
        entry.set("CFBundleTypeExtensions",
                  formats::Array(type.extensions.begin(), type.extensions.end()));
        entry.set("CFBundleTypeName", type.name);
        entry.set("CFBundleTypeRole", type.role);
        if (i < iconNames.size() && iconNames[i])
            entry.set("CFBundleTypeIconFile", *iconNames[i]);
        entries.emplace_back(std::move(entry));
    }
    return entries;
}

std::string checkedCategory(const std::string &given) {
    std::string_view shortName = given;
    if (shortName.starts_with(kCategoryPrefix))
        shortName.remove_prefix(kCategoryPrefix.size());
    for (std::string_view category : kCategories)
        if (category == shortName)
            return std::string(kCategoryPrefix) + std::string(category);
    std::string near;
    std::string all;
    for (std::string_view category : kCategories) {
        all += (all.empty() ? "" : ", ") + std::string(category);
        // One holds the other ("games" in "puzzle-games"), or they begin alike, as a
        // misspelt name still does ("travl").
        const bool related =
            !shortName.empty() &&
            (category.find(shortName) != std::string_view::npos ||
             shortName.find(category) != std::string_view::npos ||
             (shortName.size() >= 3 && category.starts_with(shortName.substr(0, 3))));
        if (related)
            near += (near.empty() ? "" : ", ") + std::string(category);
    }
    throw UsageError("--category " + given + " is not one of Apple's categories (" +
                     std::string(kCategoryPrefix) + "NAME); " +
                     (near.empty() ? "they are " + all : "near it: " + near) + ".");
}

std::optional<std::string> checkMinimumSystemVersion(const std::string &given) {
    const std::vector<std::string> parts = split(given, '.');
    const bool numbers =
        parts.size() <= 3 && std::all_of(parts.begin(), parts.end(), [](const std::string &part) {
            return !part.empty() && part.size() <= 4 &&
                   std::all_of(part.begin(), part.end(),
                               [](unsigned char c) { return std::isdigit(c) != 0; });
        });
    if (!numbers)
        throw UsageError("--minimum-system-version " + given +
                         " is not a macOS version such as 10.13, 11 or 12.0.1.");
    const int major = std::stoi(parts[0]);
    const int minor = parts.size() > 1 ? std::stoi(parts[1]) : 0;
    if (major < kLauncherMacOSMajor ||
        (major == kLauncherMacOSMajor && minor < kLauncherMacOSMinor))
        return "--minimum-system-version " + given + " is older than macOS " +
               std::to_string(kLauncherMacOSMajor) + "." + std::to_string(kLauncherMacOSMinor) +
               ", the oldest the launcher runs on: macOS would start the application there, "
               "and the launcher would not run.";
    return std::nullopt;
}

} // namespace bundle_make
