#include "platform/posix/xdg_folders.hpp"

#include <string_view>

namespace platform::posix {

namespace {

constexpr const char *useraddDefaults = "/etc/default/useradd";

std::optional<std::string> environmentValue(const XdgSources &sources, const std::string &name) {
    for (const auto &[key, value] : sources.environment)
        if (key == name)
            return value;
    return std::nullopt;
}

// "/a/b/" is "/a/b"; "/" stays.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The home folder followed by `rest` ("" or "/..."), with no doubled or trailing "/";
// empty (no answer) when the home folder is not an absolute path.
std::string underHome(const std::string &home, const std::string &rest) {
    if (!home.starts_with('/'))
        return {};
    std::string path = home;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    path = withoutTrailingSlash(path + rest);
    return path.empty() ? "/" : path;
}

std::string_view trimSpace(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

template <typename Visit> void forEachLine(std::string_view contents, Visit visit) {
    while (!contents.empty()) {
        const auto newline = contents.find('\n');
        visit(contents.substr(0, newline));
        if (newline == std::string_view::npos)
            break;
        contents.remove_prefix(newline + 1);
    }
}

// The text of a double-quoted shell word with its backslash escapes undone, when the
// rest of the line holds nothing else but white space or a comment.
std::optional<std::string> quotedWord(std::string_view text) {
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    std::string word;
    std::size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        word += text[i];
    }
    if (i >= text.size())
        return std::nullopt;
    const std::string_view rest = trimSpace(text.substr(i + 1));
    if (!rest.empty() && rest.front() != '#')
        return std::nullopt;
    return word;
}

std::string userFolder(const XdgSources &sources, StandardFolder folder) {
    struct Row {
        StandardFolder folder;
        const char *xdgName;
        const char *fallback;
    };
    static constexpr Row rows[] = {
        {StandardFolder::Desktop, "DESKTOP", "Desktop"},
        {StandardFolder::Documents, "DOCUMENTS", "Documents"},
        {StandardFolder::Downloads, "DOWNLOAD", "Downloads"},
        {StandardFolder::Movies, "VIDEOS", "Videos"},
        {StandardFolder::Music, "MUSIC", "Music"},
        {StandardFolder::Pictures, "PICTURES", "Pictures"},
        {StandardFolder::SharedPublic, "PUBLICSHARE", "Public"},
    };
    for (const Row &row : rows) {
        if (row.folder != folder)
            continue;
        const std::string file =
            xdgBaseDirectory(sources, "XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
        if (const auto contents = sources.readFile(file))
            if (auto entry = userDirsEntry(*contents, row.xdgName, sources.home))
                return *entry;
        return underHome(sources.home, std::string("/") + row.fallback);
    }
    return {};
}

// One domain's answer (`domain` is a single bit of the mask).
std::optional<std::string> answerInDomain(StandardFolder folder, FolderDomain domain,
                                          const XdgSources &sources) {
    if (domain == FolderDomain::Local)
        return folder == StandardFolder::User ? std::optional<std::string>(useraddHomeFolder(
                                                    sources.readFile(useraddDefaults)))
                                              : std::nullopt;
    if (domain != FolderDomain::User)
        return std::nullopt;
    switch (folder) {
    case StandardFolder::ApplicationSupport:
        return xdgBaseDirectory(sources, "XDG_DATA_HOME", ".local/share");
    case StandardFolder::Caches:
        return xdgBaseDirectory(sources, "XDG_CACHE_HOME", ".cache");
    case StandardFolder::AutosavedInformation: {
        // No data folder (no home and no XDG_DATA_HOME), no folder inside it.
        const std::string data = xdgBaseDirectory(sources, "XDG_DATA_HOME", ".local/share");
        return data.empty() ? std::string() : data + "/Autosave Information";
    }
    case StandardFolder::Desktop:
    case StandardFolder::Documents:
    case StandardFolder::Downloads:
    case StandardFolder::Movies:
    case StandardFolder::Music:
    case StandardFolder::Pictures:
    case StandardFolder::SharedPublic:
        return userFolder(sources, folder);
    default:
        return std::nullopt;
    }
}

} // namespace

std::string xdgBaseDirectory(const XdgSources &sources, const std::string &variable,
                             const std::string &fallback) {
    const auto value = environmentValue(sources, variable);
    if (value && value->starts_with('/'))
        return withoutTrailingSlash(*value);
    return underHome(sources.home, "/" + fallback);
}

std::optional<std::string> userDirsEntry(const std::string &contents, const std::string &name,
                                         const std::string &home) {
    const std::string prefix = "XDG_" + name + "_DIR=";
    std::optional<std::string> found;
    forEachLine(contents, [&](std::string_view line) {
        line = trimSpace(line);
        if (!line.starts_with(prefix))
            return;
        const auto word = quotedWord(line.substr(prefix.size()));
        if (!word)
            return;
        if (word->starts_with("$HOME") && (word->size() == 5 || (*word)[5] == '/'))
            found = underHome(home, word->substr(5));
        else if (word->starts_with('/'))
            found = withoutTrailingSlash(*word);
    });
    return found;
}

std::string useraddHomeFolder(const std::optional<std::string> &contents) {
    std::string home = "/home";
    if (contents) {
        forEachLine(*contents, [&](std::string_view line) {
            if (!line.starts_with("HOME="))
                return;
            const std::string_view value = trimSpace(line.substr(5));
            if (value.starts_with('/'))
                home = withoutTrailingSlash(std::string(value));
        });
    }
    return home;
}

std::vector<std::string> xdgStandardFolders(StandardFolder folder, FolderDomain domains,
                                            const XdgSources &sources) {
    std::vector<std::string> paths;
    for (const FolderDomain each :
         {FolderDomain::User, FolderDomain::Local, FolderDomain::Network, FolderDomain::System}) {
        if (!includes(domains, each))
            continue;
        // An answer built on a home folder that is not an absolute path means nothing.
        if (auto path = answerInDomain(folder, each, sources); path && path->starts_with('/'))
            paths.push_back(std::move(*path));
    }
    return paths;
}

} // namespace platform::posix
