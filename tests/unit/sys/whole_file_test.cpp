// Reading a file whole, on real files: what is read, what counts as missing, and what
// is there but cannot be read as a file.
#include "support/temp_dir.hpp"
#include "sys/whole_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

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
    };
    for (const Case &c : cases) {
        const WholeFile file = readWholeFile(dir.str() + "/" + c.name);
        EXPECT_EQ(file.status, c.status) << c.name;
        EXPECT_EQ(file.read(), c.status == Status::Read) << c.name;
        EXPECT_EQ(file.bytes, c.bytes) << c.name;
        EXPECT_EQ(file.reason, c.reason) << c.name;
    }
}
