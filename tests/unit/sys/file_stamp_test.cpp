// A file's stamp as a JVM compares a jar's: its modification time in whole seconds and
// its size, on real files, and none for what is no regular file.
#include "support/temp_dir.hpp"
#include "sys/file_stamp.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using sys::FileStamp;
using sys::readFileStamp;
using testing_support::TempDir;

namespace {

// Sets the file's modification time to `seconds` and some nanoseconds, which the
// stamp drops as the JVM does.
void setModified(const std::string &path, std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(FileStamp, IsTheWholeSecondsAndSizeOfARegularFile) {
    TempDir dir;
    const std::string jar = dir.write("app.jar", "twelve bytes").string();
    dir.write("old.jar", "");
    const std::string old = dir.str() + "/old.jar";
    dir.mkdir("folder");
    ASSERT_EQ(::mkfifo((dir.str() + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("app.jar", dir.path() / "link.jar");
    setModified(jar, 1767225600);
    setModified(old, -86400); // the day before 1970

    EXPECT_EQ(readFileStamp(jar), (FileStamp{1767225600, 12}));
    EXPECT_EQ(readFileStamp(old), (FileStamp{-86400, 0}));
    // A link is followed, as the JVM opens the jar through it.
    EXPECT_EQ(readFileStamp(dir.str() + "/link.jar"), (FileStamp{1767225600, 12}));
    for (const char *name : {"nothing.jar", "app.jar/below", "folder", "fifo"})
        EXPECT_EQ(readFileStamp(dir.str() + "/" + name), std::nullopt) << name;
}

} // namespace
