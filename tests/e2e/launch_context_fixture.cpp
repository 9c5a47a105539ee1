#include "launch_context_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The folder new users' homes go in: HOME= of /etc/default/useradd, else /home. This
// is the machine's own setting, so the expectation reads it too.
std::string localUserFolder() {
    std::string folder = "/home";
    std::ifstream file("/etc/default/useradd");
    for (std::string line; std::getline(file, line);) {
        if (!line.starts_with("HOME="))
            continue;
        std::string value = line.substr(5);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        if (value.starts_with('/'))
            folder = value;
    }
    return folder;
}

} // namespace

std::string userDatabaseHome() {
    const passwd *entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

LaunchContext prepareLaunchContext(const Bundle &bundle) {
    const std::string home = bundle.home().string();
    const fs::path xdg = bundle.temp().mkdir("xdg");
    const std::string data = (xdg / "data").string();
    const std::string cache = (xdg / "cache").string();
    const std::string config = (xdg / "config").string();
    // Music and Public are not named, so they are the home's Music and Public; the
    // folders need not exist.
    bundle.temp().write("xdg/config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                     "XDG_DESKTOP_DIR=\"$HOME/Desk top\"\n"
                                                     "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                                     "XDG_DOWNLOAD_DIR=\"/srv/downloads/\"\n"
                                                     "XDG_VIDEOS_DIR=\"$HOME/Films\"\n"
                                                     "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");

    LaunchContext context;
    context.environment = {
        {"XDG_DATA_HOME", data},
        {"XDG_CACHE_HOME", cache + "/"}, // a trailing slash is dropped
        {"XDG_CONFIG_HOME", config},
    };
    // No answer on Linux: LibraryDirectory, ApplicationDirectory and the local
    // domain's Library, Application Support, Caches and Applications.
    context.entries = {
        "-DDocumentsDirectory=" + home + "/Papers",
        "-DApplicationSupportDirectory=" + data,
        "-DCachesDirectory=" + cache,
        "-DAutosavedInformationDirectory=" + data + "/Autosave Information",
        "-DDesktopDirectory=" + home + "/Desk top",
        "-DDownloadsDirectory=/srv/downloads",
        "-DMoviesDirectory=" + home + "/Films",
        "-DMusicDirectory=" + home + "/Music",
        "-DPicturesDirectory=" + home + "/Pictures",
        "-DSharedPublicDirectory=" + home + "/Public",
        "-DSystemUserDirectory=" + localUserFolder(),
        "-DUserHome=" + userDatabaseHome(),
        "-DSandboxEnabled=false",
    };
    return context;
}

} // namespace e2e
