#include "sys/executable_search.hpp"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

std::optional<std::string> findExecutable(std::string_view name, std::string_view searchPath) {
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos)
            end = searchPath.size();
        std::string_view folder = searchPath.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;
        std::string candidate(folder);
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> findExecutableOnPath(std::string_view name) {
    if (const char *path = std::getenv("PATH"))
        return findExecutable(name, path);
    std::string defaultPath(::confstr(_CS_PATH, nullptr, 0), '\0');
    if (defaultPath.empty())
        return findExecutable(name, "/bin:/usr/bin");
    ::confstr(_CS_PATH, defaultPath.data(), defaultPath.size());
    defaultPath.pop_back(); // the terminating zero
    return findExecutable(name, defaultPath);
}

} // namespace sys
