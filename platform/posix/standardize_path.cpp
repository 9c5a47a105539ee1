#include "platform/posix/standardize_path.hpp"

#include "sys/restrict_false_positive.hpp"

#include <vector>

namespace platform::posix {

namespace {

// "~" or "~user" at the start, up to the first separator, replaced by that user's
// home folder; anything else (or an unknown user) is left as it is.
std::string expandTilde(const std::string &path, const HomeLookup &homeOf) {
    if (path.empty() || path[0] != '~')
        return path;
    std::size_t end = path.find('/');
    if (end == std::string::npos)
        end = path.size();
    std::optional<std::string> home = homeOf(std::string_view(path).substr(1, end - 1));
    if (!home || home->empty())
        return path;
    return *home + path.substr(end);
}

std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

} // namespace

std::string standardizePath(const std::string &path, const HomeLookup &homeOf) {
    if (path.empty())
        return path;
    std::string expanded = expandTilde(path, homeOf);
    bool absolute = !expanded.empty() && expanded[0] == '/';

    std::vector<std::string_view> kept;
    for (std::string_view part : components(expanded)) {
        if (absolute && part == "..") {
            // Lexically one folder up; above the root is the root.
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }

    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result += '/';
        result += kept[i];
    }
    // A relative path made only of "." components stays the current folder.
    if (result.empty()) {
        // GCC 12 at -O3 reports a false -Wrestrict here (restrict_false_positive.hpp).
        BL_RESTRICT_FALSE_POSITIVE_BEGIN
        result = ".";
        BL_RESTRICT_FALSE_POSITIVE_END
    }
    return result;
}

} // namespace platform::posix
