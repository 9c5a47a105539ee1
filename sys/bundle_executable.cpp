#include "sys/bundle_executable.hpp"

#include "sys/path_text.hpp"

#include <climits>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// More links than any real installation chains; a loop of links ends here.
constexpr int kMostLinks = 40;

bool inBundle(const std::string &executable) {
    std::size_t slash = executable.find_last_of('/');
    return slash != std::string::npos &&
           std::string_view(executable).substr(0, slash).ends_with("/Contents/MacOS");
}

bool sameFile(const std::string &a, const std::string &b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

std::string absolutePath(const std::string &path) {
    if (!path.empty() && path.front() == '/')
        return path;
    char *folder = ::getcwd(nullptr, 0);
    if (!folder)
        return path;
    std::string result = appendPathComponent(folder, path);
    std::free(folder);
    return result;
}

std::string bundleExecutable(const std::string &started, const std::string &running) {
    if (started.empty())
        return running;
    std::string path = absolutePath(started);
    for (int hop = 0; hop < kMostLinks; ++hop) {
        if (inBundle(path))
            return sameFile(path, running) ? path : running;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
            break;
        std::string next(target, static_cast<std::size_t>(length));
        if (next.front() != '/')
            next = path.substr(0, path.find_last_of('/') + 1) + next;
        // The folder of a link's target as it really is; the file name stays, since it
        // may be a link again.
        const std::size_t slash = next.find_last_of('/');
        char *folder = ::realpath(slash == 0 ? "/" : next.substr(0, slash).c_str(), nullptr);
        if (!folder)
            break;
        path = appendPathComponent(folder, next.substr(slash + 1));
        std::free(folder);
    }
    return running;
}

std::string bundleOfExecutable(const std::string &executable) {
    std::size_t slash = executable.find_last_of('/');
    std::string folder =
        slash == 0 || slash == std::string::npos ? "/" : executable.substr(0, slash);
    const std::string inBundle = "/Contents/MacOS";
    if (folder.ends_with(inBundle)) {
        std::string bundle = folder.substr(0, folder.size() - inBundle.size());
        return bundle.empty() ? "/" : bundle;
    }
    return folder;
}

} // namespace sys
