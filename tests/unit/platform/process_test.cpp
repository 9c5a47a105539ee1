// The Linux provider's process calls: runTask (through the child-process runner, with
// its standard input closed and its outputs whole), the environment, the working
// directory and the dynamic loader.
#include "formats/unicode.hpp"
#include "platform/posix/posix_platform.hpp"
#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using formats::isValidUtf8;
using platform::posix::PosixPlatform;
using ::testing::HasSubstr;
using testing_support::TempDir;

// The child tools below are wrapped in `timeout` so that a runner that deadlocks
// fails the test with cut-off output instead of hanging it.
const std::string kShell = "/bin/sh";

std::size_t openDescriptorCount() {
    std::size_t count = 0;
    for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it)
        ++count;
    return count;
}

TEST(PosixRunTask, ToolThatCannotRunThrowsNamingToolAndReason) {
    TempDir dir;
    fs::path plain = dir.write("not-executable", "#!/bin/sh\necho hi\n");
    ::chmod(plain.c_str(), 0644);
    const std::pair<std::string, const char *> cases[] = {
        {"/usr/libexec/java_home-does-not-exist", "No such file or directory"},
        {plain.string(), "Permission denied"},
        {dir.str(), "Permission denied"},
    };
    PosixPlatform platform("/nonexistent/exe");
    std::size_t before = openDescriptorCount();
    for (const auto &[tool, reason] : cases) {
        try {
            platform.runTask(tool, {"-version"});
            ADD_FAILURE() << tool << " should not run";
        } catch (const std::runtime_error &error) {
            EXPECT_THAT(error.what(), HasSubstr("The tool " + tool + " cannot be run"));
            EXPECT_THAT(error.what(), HasSubstr(reason));
        }
    }
    EXPECT_EQ(openDescriptorCount(), before) << "pipes left open after failed starts";
}

// Megabytes on both outputs, written so that a runner reading one output to its end
// before the other (in either order), or waiting before reading, would block for ever.
TEST(PosixRunTask, LargeOutputsOnBothStreamsArriveWhole) {
    const std::size_t size = 4u << 20;
    std::string script = "head -c " + std::to_string(size / 2) +
                         " /dev/zero | tr '\\0' e >&2; "
                         "head -c " +
                         std::to_string(size) +
                         " /dev/zero | tr '\\0' o; "
                         "head -c " +
                         std::to_string(size / 2) + " /dev/zero | tr '\\0' e >&2";
    PosixPlatform platform("/nonexistent/exe");
    std::size_t before = openDescriptorCount();
    auto output = platform.runTask("/usr/bin/timeout", {"120", kShell, "-c", script});
    ASSERT_TRUE(output.standardOutput && output.standardError);
    EXPECT_EQ(output.standardOutput->size(), size);
    EXPECT_EQ(output.standardError->size(), size);
    EXPECT_EQ(*output.standardOutput, std::string(size, 'o'));
    EXPECT_EQ(*output.standardError, std::string(size, 'e'));
    EXPECT_EQ(openDescriptorCount(), before) << "pipes left open after a run";
}

// Saves standard input and puts an open pipe with unread data in its place.
class StandardInputIsAnOpenPipe {
  public:
    StandardInputIsAnOpenPipe() {
        saved_ = ::dup(STDIN_FILENO);
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        ::dup2(fds[0], STDIN_FILENO);
        ::close(fds[0]);
        writeEnd_ = fds[1];
        if (::write(writeEnd_, "leaked input\n", 13) != 13)
            throw std::runtime_error("write");
    }
    ~StandardInputIsAnOpenPipe() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
        ::close(writeEnd_);
    }

  private:
    int saved_ = -1;
    int writeEnd_ = -1;
};

TEST(PosixRunTask, ToolReadsEndOfInputAtOnceNotTheLaunchersInput) {
    StandardInputIsAnOpenPipe input;
    PosixPlatform platform("/nonexistent/exe");
    // With the launcher's input inherited, cat would print the leaked line and then
    // wait until timeout ends it with status 124.
    auto output = platform.runTask(kShell, {"-c", "timeout 60 cat; echo \"status $?\""});
    EXPECT_EQ(output.standardOutput, "status 0\n");
}

TEST(PosixRunTask, OutputThatIsNotUtf8IsAbsentEachOnItsOwn) {
    PosixPlatform platform("/nonexistent/exe");
    auto output =
        platform.runTask(kShell, {"-c", "printf 'bad \\377'; printf 'gr\\303\\274n' >&2"});
    EXPECT_EQ(output.standardOutput, std::nullopt);
    EXPECT_EQ(output.standardError, "gr\u00FCn");

    auto quiet = platform.runTask(kShell, {"-c", "true"});
    EXPECT_EQ(quiet.standardOutput, "");
    EXPECT_EQ(quiet.standardError, "");
}

TEST(Utf8, AcceptsWellFormedAndRejectsEverythingElse) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain ascii", true},
        {std::string("nul\0inside", 10), true},
        {"\xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},
        {"\xC0\xAF", false},         // overlong "/"
        {"\xE0\x80\xAF", false},     // overlong "/" in three bytes
        {"\xF0\x80\x80\xAF", false}, // overlong "/" in four bytes
        {"\xED\xA0\x80", false},     // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xC3", false}, // cut short at the end
        {"\xE2\x82", false},
        {"\xE2\x28\xA1", false}, // bad continuation
        {"\x80", false},         // a lone continuation byte
        {"\xFF", false},
    };
    for (const auto &[bytes, valid] : cases) {
        std::string shown;
        for (char c : bytes) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(c));
            shown += hex;
        }
        EXPECT_EQ(isValidUtf8(bytes), valid) << shown;
    }
}

TEST(PosixProcess, EnvironmentReadsAndChangesTheProcessEnvironment) {
    PosixPlatform platform("/nonexistent/exe");
    const std::string name = "BL_TEST_VARIABLE";
    ASSERT_TRUE(platform.setEnvironment(name, "a=b=$APP_ROOT"));
    auto find = [&] {
        std::optional<std::string> value;
        for (const auto &[key, text] : platform.environment())
            if (key == name)
                value = text;
        return value;
    };
    EXPECT_EQ(find(), "a=b=$APP_ROOT");
    EXPECT_STREQ(std::getenv(name.c_str()), "a=b=$APP_ROOT");
    ASSERT_TRUE(platform.setEnvironment(name, ""));
    EXPECT_EQ(find(), "");
    platform.unsetEnvironment(name);
    EXPECT_EQ(find(), std::nullopt);
    EXPECT_FALSE(platform.setEnvironment("BAD=NAME", "x"));
}

TEST(PosixProcess, ChangesDirectoryAndReportsFailure) {
    TempDir dir;
    PosixPlatform platform("/nonexistent/exe");
    char *previous = ::getcwd(nullptr, 0);
    EXPECT_TRUE(platform.changeDirectory(dir.str()));
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path()));
    EXPECT_FALSE(platform.changeDirectory(dir.str() + "/missing"));
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path()));
    ASSERT_EQ(::chdir(previous), 0);
    std::free(previous);
    EXPECT_EQ(platform.userId(), ::getuid());
    EXPECT_EQ(platform.processId(), ::getpid());
}

TEST(PosixProcess, LoadsLibrariesAndFindsTheirSymbols) {
    PosixPlatform platform("/nonexistent/exe");
    void *library = platform.openLibrary("libm.so.6");
    ASSERT_NE(library, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(platform.findSymbol(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(platform.findSymbol(library, "no_such_symbol_here"), nullptr);
    EXPECT_EQ(platform.openLibrary("/nonexistent/libjli.so"), nullptr);
    EXPECT_EQ(platform.findSymbol(nullptr, "malloc"), nullptr);
}

} // namespace
