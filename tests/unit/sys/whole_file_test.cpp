// Reading a file whole, on real files: what is read, what counts as missing, what is
// there but cannot be read as a file, and what is too large for the reader's limit.
#include "support/temp_dir.hpp"
#include "sys/whole_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using sys::readFileStart;
using sys::readWholeFile;
using sys::WholeFile;
using testing_support::TempDir;

TEST(WholeFile, ReadsRegularFilesAndTellsMissingFromUnreadable) {
    TempDir dir;
    // Larger than one read, with a NUL inside: every byte comes back.
    const std::string large = std::string(200000, 'x') + '\0' + "end";
    dir.write("large", large);
    dir.write("empty", "");
    dir.write("file", "text");
    dir.mkdir("folder");
    ASSERT_EQ(::mkfifo((dir.str() + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path() / "zeros");

    using Status = WholeFile::Status;
    struct Case {
        const char *name;
        Status status;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"large", Status::Read, large, ""},
        {"empty", Status::Read, "", ""},
        {"nothing", Status::Missing, "", "No such file or directory"},
        {"file/below", Status::Missing, "", "Not a directory"},
        {"folder", Status::Unreadable, "", "Is a directory"},
        // Opened without blocking although no one writes to it, and never read.
        {"fifo", Status::Unreadable, "", "Not a regular file"},
        // A link to an endless device is followed, and the device is not read.
        {"zeros", Status::Unreadable, "", "Not a regular file"},
    };
    for (const Case &c : cases) {
        const WholeFile file = readWholeFile(dir.str() + "/" + c.name, 1 << 20);
        EXPECT_EQ(file.status, c.status) << c.name;
        EXPECT_EQ(file.read(), c.status == Status::Read) << c.name;
        EXPECT_EQ(file.bytes, c.bytes) << c.name;
        EXPECT_EQ(file.reason, c.reason) << c.name;
    }
}

TEST(WholeFile, RefusesFilesOverTheLimitWithoutReadingThem) {
    TempDir dir;
    dir.write("ten", "0123456789");
    // Gigabytes that take no disk: refused from its size, before a byte is read.
    const std::string sparse = dir.write("sparse", "").string();
    ASSERT_EQ(::truncate(sparse.c_str(), off_t{8} << 30), 0);

    EXPECT_EQ(readWholeFile(dir.str() + "/ten", 10).bytes, "0123456789");
    const WholeFile over = readWholeFile(dir.str() + "/ten", 9);
    EXPECT_EQ(over.status, WholeFile::Status::Unreadable);
    EXPECT_EQ(over.reason, "File too large (over the limit of 9 bytes)");
    EXPECT_TRUE(over.bytes.empty());
    EXPECT_EQ(readWholeFile(sparse, 16 << 20).reason, "File too large (over the limit of 16 MiB)");
    // A file under /proc says it is empty: the limit holds for what the reads give.
    EXPECT_EQ(readWholeFile("/proc/self/status", 64).reason,
              "File too large (over the limit of 64 bytes)");
    EXPECT_TRUE(readWholeFile("/proc/self/status", 1 << 20).read());
}

TEST(WholeFile, ReadsOnlyTheStartOfALongFile) {
    TempDir dir;
    dir.write("ten", "0123456789");
    const std::string sparse = dir.write("sparse", "head").string();
    ASSERT_EQ(::truncate(sparse.c_str(), off_t{8} << 30), 0);
    ASSERT_EQ(::mkfifo((dir.str() + "/fifo").c_str(), 0600), 0);

    struct Case {
        std::string path;
        std::size_t length;
        std::string bytes;
        bool cutShort;
    };
    const Case cases[] = {
        {dir.str() + "/ten", 4, "0123", true},
        {dir.str() + "/ten", 10, "0123456789", false},
        {dir.str() + "/ten", 11, "0123456789", false},
        {sparse, 6, std::string("head\0\0", 6), true},
    };
    for (const Case &c : cases) {
        const WholeFile file = readFileStart(c.path, c.length);
        EXPECT_TRUE(file.read()) << c.path << " " << c.length;
        EXPECT_EQ(file.bytes, c.bytes) << c.path << " " << c.length;
        EXPECT_EQ(file.cutShort, c.cutShort) << c.path << " " << c.length;
    }
    EXPECT_EQ(readFileStart(dir.str() + "/fifo", 4).reason, "Not a regular file");
}

TEST(WholeFile, NamesItsLimitInUnits) {
    EXPECT_EQ(sys::sizeLimitText(16 << 20), "16 MiB");
    EXPECT_EQ(sys::sizeLimitText(64 << 10), "64 KiB");
    EXPECT_EQ(sys::sizeLimitText(1000), "1000 bytes");
    EXPECT_EQ(sys::sizeLimitText(1), "1 byte");
}
