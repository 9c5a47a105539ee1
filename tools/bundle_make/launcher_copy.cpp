#include "tools/bundle_make/launcher_copy.hpp"

#include "formats/object_file/object_file.hpp"
#include "sys/child_process.hpp"
#include "sys/executable_search.hpp"
#include "tools/bundle_make/file_tree.hpp"
#include "tools/bundle_make/launcher_source.hpp"
#include "tools/bundle_make/messages.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

constexpr fs::perms kExecutableMode = fs::perms(0755);
constexpr fs::perms kLibraryMode = fs::perms(0644);

// strip writes the stripped copy itself; the source is left as it is.
void stripInto(const fs::path &from, const fs::path &to, const std::string &strip) {
    sys::ChildRequest request;
    request.arguments = {strip, "--strip-all", "-o", to.string(), from.string()};
    request.standardInput = sys::ChildInput::ClosedPipe;
    const sys::ChildResult result = sys::runChild(request);
    if (result.exitStatus != 0) {
        std::string reason = result.standardError;
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        // Named like the other write failures: what went wrong, then the file.
        throw fs::filesystem_error("strip could not write the launcher (" + reason + ")", to,
                                   std::make_error_code(std::errc::io_error));
    }
    fs::permissions(to, kExecutableMode, fs::perm_options::replace);
}

} // namespace

LauncherCopy examineLauncher(const fs::path &source) {
    const object_file::Description description = object_file::describeObjectFile(source.string());
    if (description.problem)
        throw UsageError("The launcher " + source.string() +
                         " cannot be put in a bundle: " + *description.problem);
    LauncherCopy launcher;
    launcher.source = source;
    launcher.platforms = object_file::platformSummary(description.slices);
    launcher.forThisMachine = object_file::isForThisMachine(description);
    if (launcher.forThisMachine)
        launcher.libraries = librariesBesideTheLauncher();
    return launcher;
}

void placeLauncher(const LauncherCopy &launcher, const fs::path &to) {
    std::optional<std::string> strip;
    if (launcher.forThisMachine) {
        strip = sys::findExecutableOnPath("strip");
        if (!strip)
            warn("strip (binutils) is not installed; the launcher is copied with its "
                 "symbols.");
    }
    if (strip)
        stripInto(launcher.source, to, *strip);
    else
        copyFileWithMode(launcher.source, to, kExecutableMode);
    for (const fs::path &library : launcher.libraries)
        copyFileWithMode(library, to.parent_path() / library.filename(), kLibraryMode);
}

} // namespace bundle_make
