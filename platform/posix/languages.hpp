// Which language folders (.lproj) of a bundle's Resources to read, and in what order:
// the user's languages as gettext finds them in the environment, matched against the
// bundle's folders the way Foundation matches its preferred languages.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::posix {

// The user's languages, most preferred first, as gettext reads them: the locale is the
// first non-empty of LC_ALL, LC_MESSAGES and LANG; when it is C or POSIX (or nothing is
// set) there is no preference; otherwise a non-empty LANGUAGE (a colon list) replaces
// it. Each entry loses its codeset and modifier and is followed by its shorter forms:
// "de_DE.UTF-8" gives "de_DE", then "de".
std::vector<std::string>
preferredLanguages(const std::vector<std::pair<std::string, std::string>> &environment);

// The folders under Resources to look in for a resource, first to last: "" (Resources
// itself), the folder of the first language chosen, "Base.lproj", then the folders of
// the other languages chosen. The languages chosen are the preferred ones the bundle
// has a folder for, then the development region, then English; "en" matches "English",
// and "en-US" matches "en_US" (case does not matter). `folderNames` are the entries of
// Resources; only those ending in ".lproj" are considered.
std::vector<std::string> resourceSearchOrder(const std::vector<std::string> &preferredLanguages,
                                             const std::vector<std::string> &folderNames,
                                             const std::optional<std::string> &developmentRegion);

} // namespace platform::posix
