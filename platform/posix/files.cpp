#include "platform/posix/posix_platform.hpp"
#include "platform/posix/standardize_path.hpp"
#include "sys/file_copy.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

std::optional<std::string> homeOfUser(const std::string &name) {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::size_t size = suggested > 0 ? static_cast<std::size_t>(suggested) : 16384;
    for (;;) {
        std::string buffer(size, '\0');
        passwd entry;
        passwd *found = nullptr;
        int error = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && size < (1u << 20)) {
            size *= 2;
            continue;
        }
        if (error != 0 || !found || !found->pw_dir)
            return std::nullopt;
        return std::string(found->pw_dir);
    }
}

} // namespace

FileKind PosixPlatform::fileKind(const std::string &path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return FileKind::Missing;
    return S_ISDIR(info.st_mode) ? FileKind::Directory : FileKind::File;
}

std::optional<std::vector<std::string>> PosixPlatform::directoryContents(const std::string &path) {
    DIR *folder = ::opendir(path.c_str());
    if (!folder)
        return std::nullopt;
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        dirent *entry = ::readdir(folder);
        if (!entry)
            break;
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    int error = errno;
    ::closedir(folder);
    if (error != 0)
        return std::nullopt;
    return names;
}

bool PosixPlatform::removeFile(const std::string &path) {
    return ::unlink(path.c_str()) == 0;
}

std::optional<std::string> PosixPlatform::copyFile(const std::string &from, const std::string &to) {
    return sys::copyToNewFile(from, to);
}

std::optional<std::string> PosixPlatform::createUniqueFile(const std::string &pathTemplate,
                                                           int suffixLength) {
    if (suffixLength < 0 || pathTemplate.size() < static_cast<std::size_t>(suffixLength) + 6)
        return std::nullopt;
    std::string buffer = pathTemplate;
    int fd = ::mkostemps(buffer.data(), suffixLength, O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return buffer;
}

std::string PosixPlatform::temporaryDirectory() {
    const char *folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

std::string PosixPlatform::homeDirectory() {
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    // A user without either (a service account, a container's unnamed user id) has no
    // home folder: the empty text, which answers no folder under it.
    return userDatabaseHome().value_or("");
}

std::string PosixPlatform::standardizePath(const std::string &path) {
    return platform::posix::standardizePath(path, [this](std::string_view user) {
        if (!user.empty())
            return homeOfUser(std::string(user));
        // Without a home folder the tilde stays as it is; the path is only shown.
        std::string home = homeDirectory();
        return home.empty() ? std::optional<std::string>() : std::optional<std::string>(home);
    });
}

} // namespace platform::posix
