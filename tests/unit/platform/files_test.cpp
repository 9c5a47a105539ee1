#include "platform/posix/posix_platform.hpp"
#include "support/environment_values.hpp"
#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using platform::FileKind;
using platform::posix::PosixPlatform;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using testing_support::readFile;
using testing_support::TempDir;

unsigned permissionBits(const fs::path &path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

std::string everyByteValue(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

class PosixFiles : public ::testing::Test {
  protected:
    TempDir dir;
    PosixPlatform platform{"/nonexistent/exe"};
};

TEST_F(PosixFiles, CopyIsByteForByteIntoAPrivateNewFile) {
    // Larger than any one read, not a multiple of it, and with every byte value.
    std::string content = everyByteValue(3 * 65536 + 123);
    fs::path from = dir.write("app.jnlp", content);
    fs::path to = dir.path() / "copy.jnlp";
    ::chmod(from.c_str(), 0644);

    EXPECT_EQ(platform.copyFile(from, to), std::nullopt);
    EXPECT_EQ(readFile(to), content);
    EXPECT_EQ(permissionBits(to), 0600u);
}

TEST_F(PosixFiles, CopyOfAnEmptyFileMakesAnEmptyFile) {
    fs::path from = dir.write("empty.jnlp", "");
    fs::path to = dir.path() / "copy.jnlp";
    EXPECT_EQ(platform.copyFile(from, to), std::nullopt);
    EXPECT_EQ(fs::file_size(to), 0u);
}

// Whatever is already at the destination stays as it was and is never followed.
TEST_F(PosixFiles, CopyNeverFollowsOrOverwritesWhatIsAlreadyThere) {
    fs::path from = dir.write("app.jnlp", "<jnlp/>");
    struct Occupant {
        const char *name;
        void (*plant)(const TempDir &, const fs::path &to);
    };
    const Occupant occupants[] = {
        {"a file",
         [](const TempDir &, const fs::path &to) { std::ofstream(to) << "someone else's"; }},
        {"a link to a file",
         [](const TempDir &d, const fs::path &to) {
             d.write("victim", "someone else's");
             fs::create_symlink(d.path() / "victim", to);
         }},
        {"a link to nothing yet",
         [](const TempDir &d, const fs::path &to) {
             fs::create_symlink(d.path() / "would-be-created", to);
         }},
        {"a folder", [](const TempDir &, const fs::path &to) { fs::create_directory(to); }},
    };
    for (const Occupant &occupant : occupants) {
        SCOPED_TRACE(occupant.name);
        TempDir place;
        fs::path to = place.path() / "jnlpFile.abcdef.jnlp";
        occupant.plant(place, to);

        std::optional<std::string> error = platform.copyFile(from, to);
        ASSERT_TRUE(error.has_value());
        EXPECT_THAT(*error, HasSubstr(to.string()));
        EXPECT_THAT(*error, HasSubstr("already exists"));
        if (fs::exists(place.path() / "victim")) {
            EXPECT_EQ(readFile(place.path() / "victim"), "someone else's");
        }
        EXPECT_FALSE(fs::exists(place.path() / "would-be-created"));
        if (fs::is_regular_file(fs::symlink_status(to))) {
            EXPECT_EQ(readFile(to), "someone else's");
        }
    }
}

TEST_F(PosixFiles, CopyFromAMissingSourceOrOneThatIsNoRegularFileNamesTheSource) {
    dir.mkdir("Folder.jnlp");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.jnlp").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.path() / "zero.jnlp");
    const struct {
        const char *source;
        const char *says;
    } cases[] = {
        {"missing.jnlp", "there is no such file"},
        {"no-folder/missing.jnlp", "there is no such file"},
        {"Folder.jnlp", "it is a folder"},
        // Neither hangs: a FIFO without a writer, and a device that never ends.
        {"fifo.jnlp", "it is not a regular file"},
        {"zero.jnlp", "it is not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        fs::path from = dir.path() / c.source;
        fs::path to = dir.path() / "copy.jnlp";
        std::optional<std::string> error = platform.copyFile(from, to);
        ASSERT_TRUE(error.has_value());
        EXPECT_THAT(*error, HasSubstr("\u201C" + from.string() + "\u201D"));
        EXPECT_THAT(*error, HasSubstr(c.says));
        EXPECT_FALSE(fs::exists(fs::symlink_status(to)));
    }
}

TEST_F(PosixFiles, CopyIntoAMissingFolderFailsNamingTheDestination) {
    fs::path from = dir.write("app.jnlp", "<jnlp/>");
    fs::path to = dir.path() / "no-such-folder" / "copy.jnlp";
    std::optional<std::string> error = platform.copyFile(from, to);
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr(to.string()));
}

TEST_F(PosixFiles, UniqueFilesFollowTheTemplateAndArePrivate) {
    std::string pattern = dir.str() + "/jnlpFile.XXXXXX.jnlp";
    std::optional<std::string> first = platform.createUniqueFile(pattern, 5);
    std::optional<std::string> second = platform.createUniqueFile(pattern, 5);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    const std::string prefix = dir.str() + "/jnlpFile.";
    for (const std::string &path : {*first, *second}) {
        ASSERT_EQ(path.size(), prefix.size() + 6 + 5) << path;
        EXPECT_TRUE(path.starts_with(prefix)) << path;
        EXPECT_TRUE(path.ends_with(".jnlp")) << path;
        std::string unique = path.substr(prefix.size(), 6);
        EXPECT_TRUE(std::all_of(unique.begin(), unique.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        })) << path;
        EXPECT_EQ(fs::file_size(path), 0u);
        EXPECT_EQ(permissionBits(path), 0600u);
    }
}

TEST_F(PosixFiles, UniqueFileFailsWithoutXsOrFolder) {
    EXPECT_EQ(platform.createUniqueFile(dir.str() + "/jnlpFile.abc.jnlp", 5), std::nullopt);
    EXPECT_EQ(platform.createUniqueFile(dir.str() + "/missing/f.XXXXXX.jnlp", 5), std::nullopt);
    EXPECT_EQ(platform.createUniqueFile("XXXXXX", 9), std::nullopt);
    EXPECT_EQ(platform.createUniqueFile(dir.str() + "/f.XXXXXX", -1), std::nullopt);
}

TEST_F(PosixFiles, KindFollowsLinks) {
    dir.write("file", "x");
    dir.mkdir("folder");
    fs::create_symlink(dir.path() / "folder", dir.path() / "link-to-folder");
    fs::create_symlink(dir.path() / "file", dir.path() / "link-to-file");
    fs::create_symlink(dir.path() / "nothing", dir.path() / "dangling");
    const std::pair<const char *, FileKind> cases[] = {
        {"file", FileKind::File},
        {"folder", FileKind::Directory},
        {"link-to-folder", FileKind::Directory},
        {"link-to-file", FileKind::File},
        {"dangling", FileKind::Missing},
        {"missing", FileKind::Missing},
        {"file/below-a-file", FileKind::Missing},
    };
    for (const auto &[name, kind] : cases)
        EXPECT_EQ(platform.fileKind(dir.str() + "/" + name), kind) << name;
}

TEST_F(PosixFiles, ListsNamesDirectlyInAFolder) {
    dir.write("a.jar", "");
    dir.write(".hidden", "");
    dir.write("sub/deeper.jar", "");
    auto names = platform.directoryContents(dir.str());
    ASSERT_TRUE(names.has_value());
    EXPECT_THAT(*names, UnorderedElementsAre("a.jar", ".hidden", "sub"));

    EXPECT_EQ(platform.directoryContents(dir.str() + "/a.jar"), std::nullopt);
    EXPECT_EQ(platform.directoryContents(dir.str() + "/missing"), std::nullopt);
    dir.mkdir("empty");
    EXPECT_EQ(platform.directoryContents(dir.str() + "/empty"), std::vector<std::string>{});
}

TEST_F(PosixFiles, RemovesFilesOnly) {
    fs::path file = dir.write("f", "x");
    dir.mkdir("folder");
    EXPECT_TRUE(platform.removeFile(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(platform.removeFile(file));
    EXPECT_FALSE(platform.removeFile(dir.str() + "/folder"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
}

TEST_F(PosixFiles, TemporaryFolderFromTmpdirElseTmp) {
    const std::pair<const char *, const char *> cases[] = {
        {"/var/tmp/mine", "/var/tmp/mine"},
        {"", "/tmp"},
        {nullptr, "/tmp"},
    };
    for (const auto &[value, expected] : cases) {
        testing_support::EnvironmentValues tmpdir;
        tmpdir.set("TMPDIR", value);
        EXPECT_EQ(platform.temporaryDirectory(), expected) << (value ? value : "(unset)");
    }
}

// The user database is the other half of the home lookup; here it is set by hand.
class PlatformWithUserDatabase : public PosixPlatform {
  public:
    explicit PlatformWithUserDatabase(std::optional<std::string> recorded)
        : PosixPlatform("/nonexistent/exe"), recorded_(std::move(recorded)) {}
    std::optional<std::string> userDatabaseHome() override { return recorded_; }

  private:
    std::optional<std::string> recorded_;
};

TEST(PosixHome, FromHomeElseTheUserDatabaseElseNone) {
    {
        testing_support::EnvironmentValues home;
        home.set("HOME", "/home/from-env");
        PlatformWithUserDatabase platform("/home/from-db");
        EXPECT_EQ(platform.homeDirectory(), "/home/from-env");
    }
    for (const char *unset : {static_cast<const char *>(nullptr), ""}) {
        testing_support::EnvironmentValues home;
        home.set("HOME", unset);
        PlatformWithUserDatabase recorded("/home/from-db");
        EXPECT_EQ(recorded.homeDirectory(), "/home/from-db");
        // No home folder is no failure: the empty text, and the tilde of a path that is
        // only shown stays as it is.
        PlatformWithUserDatabase none(std::nullopt);
        EXPECT_EQ(none.homeDirectory(), "");
        EXPECT_EQ(none.standardizePath("~/x"), "~/x");
        EXPECT_EQ(none.userDefaultsDictionary("/org/example/viewer/", {}), std::nullopt);
    }
}

} // namespace
