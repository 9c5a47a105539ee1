#include "platform/posix/languages.hpp"

#include <algorithm>

namespace platform::posix {

namespace {

const std::string *variable(const std::vector<std::pair<std::string, std::string>> &environment,
                            const std::string &name) {
    for (const auto &[key, value] : environment)
        if (key == name)
            return value.empty() ? nullptr : &value;
    return nullptr;
}

bool isPortableLocale(const std::string &name) {
    return name == "C" || name == "POSIX";
}

void addOnce(std::vector<std::string> &list, const std::string &item) {
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// "de_DE.UTF-8@euro" -> "de_DE", "de"; nothing for C and POSIX (with any codeset).
void addLanguageAndShorterForms(std::vector<std::string> &list, std::string entry) {
    entry = entry.substr(0, entry.find_first_of(".@"));
    if (entry.empty() || isPortableLocale(entry))
        return;
    for (;;) {
        addOnce(list, entry);
        std::size_t separator = entry.find_last_of("_-");
        if (separator == std::string::npos || separator == 0)
            return;
        entry.erase(separator);
    }
}

const std::string lprojSuffix = ".lproj";

// A language name in the form used for matching: lower case, "_" for "-", and "en" for
// the old name English.
std::string matchingForm(std::string name) {
    for (char &c : name) {
        if (c == '-')
            c = '_';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name == "english" ? "en" : name;
}

// The bundle's folders for one language, the exactly named one first.
void addFoldersFor(std::vector<std::string> &chosen, const std::string &language,
                   const std::vector<std::string> &languageFolders) {
    for (const std::string &folder : languageFolders)
        if (folder == language)
            addOnce(chosen, folder);
    std::string wanted = matchingForm(language);
    for (const std::string &folder : languageFolders)
        if (matchingForm(folder) == wanted)
            addOnce(chosen, folder);
}

} // namespace

std::vector<std::string>
preferredLanguages(const std::vector<std::pair<std::string, std::string>> &environment) {
    const std::string *locale = nullptr;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (!locale)
            locale = variable(environment, name);
    // gettext leaves the C locale untranslated, whatever LANGUAGE says.
    if (!locale || isPortableLocale(*locale))
        return {};
    std::vector<std::string> languages;
    if (const std::string *list = variable(environment, "LANGUAGE")) {
        std::size_t start = 0;
        for (;;) {
            std::size_t end = list->find(':', start);
            addLanguageAndShorterForms(languages, list->substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    } else {
        addLanguageAndShorterForms(languages, *locale);
    }
    return languages;
}

std::vector<std::string> resourceSearchOrder(const std::vector<std::string> &preferredLanguages,
                                             const std::vector<std::string> &folderNames,
                                             const std::optional<std::string> &developmentRegion) {
    // The language folders by language name ("de" for "de.lproj"), Base aside.
    std::vector<std::string> languageFolders;
    bool hasBase = false;
    for (const std::string &name : folderNames) {
        if (name.size() <= lprojSuffix.size() || !name.ends_with(lprojSuffix))
            continue;
        std::string language = name.substr(0, name.size() - lprojSuffix.size());
        if (language == "Base")
            hasBase = true;
        else
            languageFolders.push_back(language);
    }
    std::sort(languageFolders.begin(), languageFolders.end()); // listings come unsorted

    std::vector<std::string> chosen;
    for (const std::string &language : preferredLanguages)
        addFoldersFor(chosen, language, languageFolders);
    if (developmentRegion && !developmentRegion->empty()) {
        std::vector<std::string> region;
        addLanguageAndShorterForms(region, *developmentRegion);
        for (const std::string &language : region)
            addFoldersFor(chosen, language, languageFolders);
    }
    addFoldersFor(chosen, "en", languageFolders);

    std::vector<std::string> order{""};
    if (!chosen.empty())
        order.push_back(chosen.front() + lprojSuffix);
    if (hasBase)
        order.push_back("Base" + lprojSuffix);
    for (std::size_t index = 1; index < chosen.size(); ++index)
        order.push_back(chosen[index] + lprojSuffix);
    return order;
}

} // namespace platform::posix
