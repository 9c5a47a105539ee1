// The jar manifest reader on real files: a manifest found far into a large central
// directory, and jars whose directory or file is not one to read whole.
#include "formats/jar_manifest.hpp"
#include "jar_writer.hpp"
#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace tools_test {
namespace {

const std::string kManifest = "Manifest-Version: 1.0\r\nClass-Path: lib.jar\r\n\r\n";

// The directory is read a piece at a time: a manifest listed after some 50000
// entries, megabytes into it, is found, stored or deflated.
TEST(JarManifest, FindsTheManifestFarIntoALargeDirectory) {
    testing_support::TempDir dir;
    for (const bool deflated : {false, true}) {
        const fs::path jar = dir.path() / (deflated ? "deflated.jar" : "stored.jar");
        std::vector<ZipEntry> entries;
        for (int i = 0; i < 50000; ++i) {
            std::string name = std::to_string(i);
            name.insert(0, 1, 'f');
            name += '/';
            entries.push_back({name, ""});
        }
        entries.push_back({"META-INF/MANIFEST.MF", kManifest});
        writeZip(jar, entries, deflated);
        ASSERT_GT(fs::file_size(jar), std::uintmax_t{4} << 20);
        EXPECT_EQ(formats::readJarManifest(jar), kManifest) << jar;
    }
}

std::string refusal(const fs::path &jar) {
    try {
        formats::readJarManifest(jar);
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return "(read)";
}

TEST(JarManifest, RefusesWhatIsNoJarToReadWhole) {
    testing_support::TempDir dir;
    // A sparse jar whose end record names a directory of a gigabyte before it.
    const fs::path huge = dir.path() / "huge.jar";
    {
        const std::uint64_t size = std::uint64_t{1} << 30;
        std::ofstream out(huge, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(size));
        const unsigned char end[22] = {0x50, 0x4b, 0x05, 0x06, 0,    0, 0, 0, 1, 0, 1,
                                       0,    0,    0,    0,    0x40, 0, 0, 0, 0, 0, 0};
        out.write(reinterpret_cast<const char *>(end), sizeof end);
    }
    ASSERT_EQ(::mkfifo((dir.str() + "/fifo.jar").c_str(), 0600), 0);
    // A reader of its own keeps the FIFO from blocking an open that does block.
    const int keepOpen = ::open((dir.str() + "/fifo.jar").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(keepOpen, 0);
    dir.mkdir("folder.jar");

    EXPECT_THAT(refusal(huge), HasSubstr("has a central directory larger than 256 MiB"));
    EXPECT_THAT(refusal(dir.path() / "fifo.jar"), HasSubstr("is not a regular file"));
    EXPECT_THAT(refusal(dir.path() / "folder.jar"), HasSubstr("is not a regular file"));
    EXPECT_THAT(refusal(dir.path() / "missing.jar"),
                HasSubstr("cannot be opened: No such file or directory"));
    ::close(keepOpen);
}

} // namespace
} // namespace tools_test
