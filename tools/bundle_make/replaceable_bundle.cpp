#include "tools/bundle_make/replaceable_bundle.hpp"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

// What the Contents folder of a macOS application bundle holds: the layout bundle-make
// writes, and what Xcode, codesign and the App Store add.
const char *const kBundleContents[] = {
    "Info.plist",    "PkgInfo",        "MacOS",         "Java",        "Resources",
    "PlugIns",       "Frameworks",     "SharedSupport", "Library",     "Helpers",
    "XPCServices",   "_CodeSignature", "CodeResources", "_MASReceipt", "embedded.provisionprofile",
    "version.plist",
};

bool isBundleContent(const std::string &name) {
    return std::find(std::begin(kBundleContents), std::end(kBundleContents), name) !=
           std::end(kBundleContents);
}

// The names of a folder's entries that `belongs` does not take, sorted.
std::vector<std::string> strangers(const fs::path &folder, bool (*belongs)(const std::string &),
                                   std::error_code &error) {
    std::vector<std::string> names;
    for (auto entry = fs::directory_iterator(folder, error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (!belongs(name))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string namesOf(const std::vector<std::string> &names, const std::string &prefix) {
    constexpr std::size_t kShown = 3;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i)
        text += (i == 0 ? "" : ", ") + prefix + names[i];
    if (names.size() > kShown)
        text += " and " + std::to_string(names.size() - kShown) + " more";
    return text;
}

const std::string kKeepsIt = ", which no application bundle holds and --replace would delete "
                             "with it; bundle-make replaces only a bundle. Move what is yours "
                             "out of it, or make the bundle somewhere else.";

} // namespace

std::optional<std::string> whyNotReplaceable(const fs::path &output) {
    std::error_code error;
    const fs::file_status own = fs::symlink_status(output, error);
    if (fs::is_symlink(own))
        return "is a link (to " + fs::read_symlink(output, error).string() +
               "); --replace replaces a bundle folder, not a link: give the folder it leads "
               "to, or remove the link.";
    const fs::path info = output / "Contents/Info.plist";
    if (!fs::is_directory(own) || !fs::is_directory(fs::symlink_status(output / "Contents")) ||
        !fs::is_regular_file(fs::symlink_status(info, error)))
        return "is not an application bundle (it has no Contents/Info.plist); bundle-make "
               "replaces only a bundle.";
    const std::vector<std::string> beside = strangers(
        output, [](const std::string &name) { return name == "Contents"; }, error);
    if (!error && !beside.empty())
        return "holds " + namesOf(beside, "") + " beside Contents" + kKeepsIt;
    const std::vector<std::string> inside = strangers(output / "Contents", isBundleContent, error);
    if (!error && !inside.empty())
        return "holds " + namesOf(inside, "Contents/") + kKeepsIt;
    if (error)
        return "cannot be looked through (" + error.message() +
               "), so bundle-make cannot tell that it holds only a bundle.";
    return std::nullopt;
}

} // namespace bundle_make
