// The standard folders of the user and the computer on Linux, answered the way
// Foundation answers them there: from the XDG base directories, the XDG user
// directories (user-dirs.dirs) and useradd's default home folder.
#pragma once

#include "platform/platform.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::posix {

// What the answers are made from; tests give their own.
struct XdgSources {
    std::string home;
    std::vector<std::pair<std::string, std::string>> environment;
    // The content of a file, or absent when it cannot be read.
    std::function<std::optional<std::string>(const std::string &path)> readFile;
};

// An XDG base directory: the variable's value when it is an absolute path, otherwise
// (unset, empty, relative) <home>/<fallback>.
std::string xdgBaseDirectory(const XdgSources &sources, const std::string &variable,
                             const std::string &fallback);

// The folder user-dirs.dirs gives for XDG_<name>_DIR: the last well-formed line for
// the name wins; a value is "$HOME/..." or "/..." in double quotes with backslash
// escapes. "$HOME/" (a disabled folder) is the home folder itself, where the user's
// desktop tools put such files. Absent when no line gives the name.
std::optional<std::string> userDirsEntry(const std::string &contents, const std::string &name,
                                         const std::string &home);

// The default home folder for new users: HOME= in useradd's defaults when absolute,
// else /home.
std::string useraddHomeFolder(const std::optional<std::string> &contents);

// The folder's paths in each domain of the mask (user, local, network, system in that
// order). Linux answers:
//   user domain: Application Support $XDG_DATA_HOME, Caches $XDG_CACHE_HOME,
//     Autosave $XDG_DATA_HOME/Autosave Information; Desktop, Documents, Downloads,
//     Movies (VIDEOS), Music, Pictures and Public (PUBLICSHARE) from
//     $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop, ~/Documents, ~/Downloads,
//     ~/Videos, ~/Music, ~/Pictures, ~/Public;
//   local domain: the user folder (the parent of new home folders);
// and nothing else (Library and Applications have no Linux form, and the local
// domain has no shared data or cache folder of its own there).
std::vector<std::string> xdgStandardFolders(StandardFolder folder, FolderDomain domains,
                                            const XdgSources &sources);

} // namespace platform::posix
