#include "tools/bundle_make/staging_folder.hpp"

#include "sys/restrict_false_positive.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

[[noreturn]] void fail(const std::string &what, const fs::path &path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

mode_t currentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

StagingFolder::StagingFolder(const fs::path &output) {
    // GCC 12 at -O3 reports a false -Wrestrict here (restrict_false_positive.hpp).
    BL_RESTRICT_FALSE_POSITIVE_BEGIN
    std::string pattern =
        (output.parent_path() / ("." + output.filename().string() + ".bundle-make-XXXXXX"))
            .string();
    BL_RESTRICT_FALSE_POSITIVE_END
    if (!::mkdtemp(pattern.data()))
        fail("cannot make a folder beside the bundle", output.parent_path(), errno);
    path_ = pattern;
    // mkdtemp makes the folder private; the bundle gets the usual permissions.
    ::chmod(path_.c_str(), 0777 & ~currentUmask());
}

StagingFolder::~StagingFolder() {
    if (moved_)
        return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void StagingFolder::moveInto(const fs::path &output, bool replace) {
    const bool exchange = replace && fs::exists(fs::symlink_status(output));
    const unsigned flags = exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, output.c_str(), flags) != 0) {
        int error = errno;
        if (error != EINVAL)
            fail(exchange ? "cannot exchange the new bundle with the old one"
                          : "cannot move the new bundle into place",
                 output, error);
        // A file system without atomic exchange: the old bundle is moved aside first.
        if (exchange) {
            fs::path aside = path_;
            aside += ".old";
            fs::rename(output, aside);
            fs::rename(path_, output);
            moved_ = true;
            fs::remove_all(aside);
            return;
        }
        if (fs::exists(fs::symlink_status(output)))
            fail("cannot move the new bundle into place", output, EEXIST);
        fs::rename(path_, output);
        moved_ = true;
        return;
    }
    if (!exchange) {
        moved_ = true;
        return;
    }
    // The old bundle now sits at the staging path and goes with it.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    moved_ = true;
}

} // namespace bundle_make
