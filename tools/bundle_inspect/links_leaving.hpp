// The links in a bundle that lead out of it, found by walking every folder of the
// bundle. The walk holds no descriptor while it goes deeper (each folder is listed
// whole and closed before the next), so a folder nested thousands of levels deep
// cannot exhaust the process's descriptors; what it cannot list is reported, never
// passed over in silence.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace inspect {

struct LinksLeaving {
    // The first links found (up to the walk's `shown`), each with where it leads.
    std::vector<std::pair<std::string, std::string>> links;
    std::size_t count = 0; // all that were found
    // The folders that could not be listed, each with the reason ("Permission
    // denied", "File name too long"): links below them were not looked at.
    std::vector<std::pair<std::string, std::string>> unlisted;
    std::size_t unlistedCount = 0;
};

// Whether `path` is `root` or lies below it, component by component; both canonical.
bool isInsideFolder(const std::filesystem::path &root, const std::filesystem::path &path);

// `root` is the bundle's canonical path. A link leads out when the place it names (all
// links followed, or as written when it names nothing) is not `root` or below it.
LinksLeaving findLinksLeaving(const std::string &root, std::size_t shown);

} // namespace inspect
