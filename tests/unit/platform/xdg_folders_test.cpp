// Standard folders on Linux come from the XDG base directories, the user's
// user-dirs.dirs and useradd's defaults; the environment and the files are given by
// each test, so the real home folder is never read.
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/xdg_folders.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace platform::posix;
using Paths = std::vector<std::string>;

namespace {

struct Files {
    std::map<std::string, std::string> byPath;
    std::vector<std::string> read;
};

XdgSources sourcesOf(std::string home, std::vector<std::pair<std::string, std::string>> env,
                     Files &files) {
    return {std::move(home), std::move(env), [&files](const std::string &path) {
                files.read.push_back(path);
                const auto it = files.byPath.find(path);
                return it == files.byPath.end() ? std::nullopt
                                                : std::optional<std::string>(it->second);
            }};
}

struct Row {
    std::uint64_t folder;
    std::uint64_t domain;
    Paths expected;
};

void expectRows(const XdgSources &sources, const std::vector<Row> &rows) {
    for (const auto &[folder, domain, expected] : rows)
        EXPECT_EQ(xdgStandardFolders(folder, domain, sources), expected)
            << "folder " << folder << ", domain " << domain;
}

TEST(XdgStandardFolders, DefaultsWithoutXdgVariablesOrFiles) {
    Files files;
    const auto sources = sourcesOf("/home/ann", {{"PATH", "/usr/bin"}}, files);
    expectRows(sources, {
                            {ApplicationSupportFolder, UserDomain, {"/home/ann/.local/share"}},
                            {CachesFolder, UserDomain, {"/home/ann/.cache"}},
                            {AutosavedInformationFolder,
                             UserDomain,
                             {"/home/ann/.local/share/Autosave Information"}},
                            {DesktopFolder, UserDomain, {"/home/ann/Desktop"}},
                            {DocumentFolder, UserDomain, {"/home/ann/Documents"}},
                            {DownloadsFolder, UserDomain, {"/home/ann/Downloads"}},
                            {MoviesFolder, UserDomain, {"/home/ann/Videos"}},
                            {MusicFolder, UserDomain, {"/home/ann/Music"}},
                            {PicturesFolder, UserDomain, {"/home/ann/Pictures"}},
                            {SharedPublicFolder, UserDomain, {"/home/ann/Public"}},
                            {LibraryFolder, UserDomain, {}},
                            {ApplicationFolder, UserDomain, {}},
                            {UserFolder, UserDomain, {}},
                            {UserFolder, LocalDomain, {"/home"}},
                            {LibraryFolder, LocalDomain, {}},
                            {ApplicationSupportFolder, LocalDomain, {}},
                            {CachesFolder, LocalDomain, {}},
                            {ApplicationFolder, LocalDomain, {}},
                            {ApplicationSupportFolder, SystemDomain, {}},
                            {DesktopFolder, NetworkDomain, {}},
                            // A mask of several domains answers for each of them in turn.
                            {UserFolder, UserDomain | LocalDomain, {"/home"}},
                            {CachesFolder, UserDomain | LocalDomain, {"/home/ann/.cache"}},
                        });
    // The user folders were looked for in the default config folder.
    EXPECT_EQ(files.read.front(), "/home/ann/.config/user-dirs.dirs");
}

TEST(XdgStandardFolders, XdgVariablesAndUserDirsFileWin) {
    Files files;
    files.byPath["/cfg/user-dirs.dirs"] = R"(# This file is written by xdg-user-dirs-update
XDG_DESKTOP_DIR="$HOME/Schreibtisch"
XDG_DOWNLOAD_DIR="/srv/downloads/"
XDG_DOCUMENTS_DIR="$HOME/"
  XDG_MUSIC_DIR="$HOME/My \"Music\"" # quoted and commented
XDG_PICTURES_DIR="relative/Pictures"
XDG_VIDEOS_DIR="$HOME/Old"
XDG_VIDEOS_DIR="$HOME/Filme"
#XDG_PUBLICSHARE_DIR="/commented"
XDG_PUBLICSHARE_DIR=$HOME/unquoted
XDG_TEMPLATES_DIR="$HOME/Vorlagen"
)";
    // Not read: XDG_CONFIG_HOME points elsewhere.
    files.byPath["/home/ann/.config/user-dirs.dirs"] = "XDG_DESKTOP_DIR=\"/wrong\"\n";
    const auto sources = sourcesOf("/home/ann",
                                   {{"XDG_DATA_HOME", "/data/"},
                                    {"XDG_CACHE_HOME", "/var/cache/ann"},
                                    {"XDG_CONFIG_HOME", "/cfg"}},
                                   files);
    expectRows(sources,
               {
                   {ApplicationSupportFolder, UserDomain, {"/data"}},
                   {CachesFolder, UserDomain, {"/var/cache/ann"}},
                   {AutosavedInformationFolder, UserDomain, {"/data/Autosave Information"}},
                   {DesktopFolder, UserDomain, {"/home/ann/Schreibtisch"}},
                   {DownloadsFolder, UserDomain, {"/srv/downloads"}},
                   // "$HOME/" marks a disabled folder: the home folder itself.
                   {DocumentFolder, UserDomain, {"/home/ann"}},
                   {MusicFolder, UserDomain, {"/home/ann/My \"Music\""}},
                   // Neither "$HOME/..." nor "/...": the default.
                   {PicturesFolder, UserDomain, {"/home/ann/Pictures"}},
                   // The last line for a name wins, as when the shell reads it.
                   {MoviesFolder, UserDomain, {"/home/ann/Filme"}},
                   {SharedPublicFolder, UserDomain, {"/home/ann/Public"}},
               });
}

TEST(XdgStandardFolders, EmptyOrRelativeVariablesUseTheDefaults) {
    Files files;
    files.byPath["/home/ann/.config/user-dirs.dirs"] = "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n";
    const auto sources = sourcesOf(
        "/home/ann/",
        {{"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", "rel/cache"}, {"XDG_CONFIG_HOME", "cfg"}},
        files);
    expectRows(sources, {
                            {ApplicationSupportFolder, UserDomain, {"/home/ann/.local/share"}},
                            {CachesFolder, UserDomain, {"/home/ann/.cache"}},
                            {DesktopFolder, UserDomain, {"/home/ann/Bureau"}},
                        });
}

TEST(XdgStandardFolders, NoHomeFolderMeansNoAnswerBuiltOnIt) {
    Files files;
    const auto sources = sourcesOf("", {{"XDG_CACHE_HOME", "/cache"}}, files);
    expectRows(sources, {
                            {ApplicationSupportFolder, UserDomain, {}},
                            {DesktopFolder, UserDomain, {}},
                            {CachesFolder, UserDomain, {"/cache"}},
                            {UserFolder, LocalDomain, {"/home"}},
                        });
}

TEST(XdgStandardFolders, LocalUserFolderFollowsUseraddDefaults) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "/home"},
        {"# HOME=/commented\nSHELL=/bin/sh\n", "/home"},
        {"SHELL=/bin/sh\nHOME=/srv/home/\n", "/srv/home"},
        {"HOME=/first\nHOME=/second\r\n", "/second"},
        {"HOME=relative\n", "/home"},
        {" HOME=/indented\n", "/home"},
    };
    for (const auto &[contents, expected] : cases) {
        EXPECT_EQ(useraddHomeFolder(contents), expected) << contents.value_or("(no file)");
        Files files;
        if (contents)
            files.byPath["/etc/default/useradd"] = *contents;
        EXPECT_EQ(xdgStandardFolders(UserFolder, LocalDomain, sourcesOf("/h", {}, files)),
                  Paths{expected});
    }
}

// The provider with its home folder and environment taken from the test; the files
// are real.
class FoldersPlatform : public PosixPlatform {
  public:
    std::string home;
    std::vector<std::pair<std::string, std::string>> env;
    std::string homeDirectory() override { return home; }
    std::vector<std::pair<std::string, std::string>> environment() override { return env; }
};

TEST(PosixStandardFolders, ReadsTheUserDirsFileOfTheConfigFolder) {
    testing_support::TempDir dir;
    dir.write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Arbeitsfläche\"\n");
    FoldersPlatform provider;
    provider.home = dir.str() + "/home";
    provider.env = {{"XDG_CONFIG_HOME", dir.str() + "/config"}, {"XDG_DATA_HOME", "/data"}};
    EXPECT_EQ(provider.searchPathForDirectories(DesktopFolder, UserDomain),
              Paths{provider.home + "/Arbeitsfläche"});
    EXPECT_EQ(provider.searchPathForDirectories(PicturesFolder, UserDomain),
              Paths{provider.home + "/Pictures"});
    EXPECT_EQ(provider.searchPathForDirectories(ApplicationSupportFolder, UserDomain),
              Paths{"/data"});
    EXPECT_EQ(provider.searchPathForDirectories(LibraryFolder, UserDomain), Paths{});
}

} // namespace
