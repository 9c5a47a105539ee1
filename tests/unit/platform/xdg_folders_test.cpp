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
using Domain = platform::FolderDomain;
using Folder = platform::StandardFolder;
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
    Folder folder;
    Domain domain;
    Paths expected;
};

void expectRows(const XdgSources &sources, const std::vector<Row> &rows) {
    for (const auto &[folder, domain, expected] : rows)
        EXPECT_EQ(xdgStandardFolders(folder, domain, sources), expected)
            << "folder " << static_cast<std::uint64_t>(folder) << ", domain "
            << static_cast<std::uint64_t>(domain);
}

TEST(XdgStandardFolders, DefaultsWithoutXdgVariablesOrFiles) {
    Files files;
    const auto sources = sourcesOf("/home/ann", {{"PATH", "/usr/bin"}}, files);
    expectRows(sources, {
                            {Folder::ApplicationSupport, Domain::User, {"/home/ann/.local/share"}},
                            {Folder::Caches, Domain::User, {"/home/ann/.cache"}},
                            {Folder::AutosavedInformation,
                             Domain::User,
                             {"/home/ann/.local/share/Autosave Information"}},
                            {Folder::Desktop, Domain::User, {"/home/ann/Desktop"}},
                            {Folder::Documents, Domain::User, {"/home/ann/Documents"}},
                            {Folder::Downloads, Domain::User, {"/home/ann/Downloads"}},
                            {Folder::Movies, Domain::User, {"/home/ann/Videos"}},
                            {Folder::Music, Domain::User, {"/home/ann/Music"}},
                            {Folder::Pictures, Domain::User, {"/home/ann/Pictures"}},
                            {Folder::SharedPublic, Domain::User, {"/home/ann/Public"}},
                            {Folder::Library, Domain::User, {}},
                            {Folder::Applications, Domain::User, {}},
                            {Folder::User, Domain::User, {}},
                            {Folder::User, Domain::Local, {"/home"}},
                            {Folder::Library, Domain::Local, {}},
                            {Folder::ApplicationSupport, Domain::Local, {}},
                            {Folder::Caches, Domain::Local, {}},
                            {Folder::Applications, Domain::Local, {}},
                            {Folder::ApplicationSupport, Domain::System, {}},
                            {Folder::Desktop, Domain::Network, {}},
                            // A mask of several domains answers for each of them in turn.
                            {Folder::User, Domain::User | Domain::Local, {"/home"}},
                            {Folder::Caches, Domain::User | Domain::Local, {"/home/ann/.cache"}},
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
                   {Folder::ApplicationSupport, Domain::User, {"/data"}},
                   {Folder::Caches, Domain::User, {"/var/cache/ann"}},
                   {Folder::AutosavedInformation, Domain::User, {"/data/Autosave Information"}},
                   {Folder::Desktop, Domain::User, {"/home/ann/Schreibtisch"}},
                   {Folder::Downloads, Domain::User, {"/srv/downloads"}},
                   // "$HOME/" marks a disabled folder: the home folder itself.
                   {Folder::Documents, Domain::User, {"/home/ann"}},
                   {Folder::Music, Domain::User, {"/home/ann/My \"Music\""}},
                   // Neither "$HOME/..." nor "/...": the default.
                   {Folder::Pictures, Domain::User, {"/home/ann/Pictures"}},
                   // The last line for a name wins, as when the shell reads it.
                   {Folder::Movies, Domain::User, {"/home/ann/Filme"}},
                   {Folder::SharedPublic, Domain::User, {"/home/ann/Public"}},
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
                            {Folder::ApplicationSupport, Domain::User, {"/home/ann/.local/share"}},
                            {Folder::Caches, Domain::User, {"/home/ann/.cache"}},
                            {Folder::Desktop, Domain::User, {"/home/ann/Bureau"}},
                        });
}

TEST(XdgStandardFolders, NoHomeFolderMeansNoAnswerBuiltOnIt) {
    Files files;
    const auto sources = sourcesOf("", {{"XDG_CACHE_HOME", "/cache"}}, files);
    expectRows(sources, {
                            {Folder::ApplicationSupport, Domain::User, {}},
                            {Folder::AutosavedInformation, Domain::User, {}},
                            {Folder::Desktop, Domain::User, {}},
                            {Folder::Caches, Domain::User, {"/cache"}},
                            {Folder::User, Domain::Local, {"/home"}},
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
        EXPECT_EQ(xdgStandardFolders(Folder::User, Domain::Local, sourcesOf("/h", {}, files)),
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
    EXPECT_EQ(provider.searchPathForDirectories(Folder::Desktop, Domain::User),
              Paths{provider.home + "/Arbeitsfläche"});
    EXPECT_EQ(provider.searchPathForDirectories(Folder::Pictures, Domain::User),
              Paths{provider.home + "/Pictures"});
    EXPECT_EQ(provider.searchPathForDirectories(Folder::ApplicationSupport, Domain::User),
              Paths{"/data"});
    EXPECT_EQ(provider.searchPathForDirectories(Folder::Library, Domain::User), Paths{});
}

} // namespace
