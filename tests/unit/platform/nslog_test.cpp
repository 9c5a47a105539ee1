#include "platform/posix/nslog.hpp"
#include "platform/posix/posix_platform.hpp"
#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::posix::formatLogLine;
using platform::posix::LogStamp;
using platform::posix::PosixPlatform;
using testing_support::readFile;
using testing_support::TempDir;

LogStamp fixedStamp(int milliseconds) {
    LogStamp stamp;
    stamp.localTime.tm_year = 2026 - 1900;
    stamp.localTime.tm_mon = 11;
    stamp.localTime.tm_mday = 31;
    stamp.localTime.tm_hour = 3;
    stamp.localTime.tm_min = 4;
    stamp.localTime.tm_sec = 9;
    stamp.milliseconds = milliseconds;
    stamp.processName = "Viewer";
    stamp.processId = 4242;
    stamp.threadId = 4243;
    return stamp;
}

TEST(LogLine, HasFoundationsFormAndEndsInExactlyOneLineBreak) {
    const struct {
        int milliseconds;
        std::string message;
        std::string line;
    } cases[] = {
        {123, "hello", "2026-12-31 03:04:09.123 Viewer[4242:4243] hello\n"},
        {7, "ends in a break\n", "2026-12-31 03:04:09.007 Viewer[4242:4243] ends in a break\n"},
        {0, "two\n\n", "2026-12-31 03:04:09.000 Viewer[4242:4243] two\n\n"},
        {999, "\n\n\n\nLoading 'X'",
         "2026-12-31 03:04:09.999 Viewer[4242:4243] \n\n\n\nLoading 'X'\n"},
        {5, "", "2026-12-31 03:04:09.005 Viewer[4242:4243] \n"},
        {5, "100% %s %@", "2026-12-31 03:04:09.005 Viewer[4242:4243] 100% %s %@\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatLogLine(fixedStamp(c.milliseconds), c.message), c.line) << c.message;
}

// Standard error sent to a file (opened for appending, as a shared log would be) for
// the length of a test.
class CapturedStandardError {
  public:
    CapturedStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStandardError() { restore(); }
    std::string text() {
        restore();
        return readFile(file_);
    }

  private:
    void restore() {
        if (saved_ < 0)
            return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    TempDir dir_;
    fs::path file_ = dir_.path() / "stderr";
    int saved_ = -1;
};

std::string linePattern(long threadId, const std::string &message) {
    return R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} unit_platform\[)" +
           std::to_string(::getpid()) + ":" + std::to_string(threadId) + R"(\] )" + message + "\n";
}

TEST(PosixLog, WritesOneStampedLineOnStandardError) {
    PosixPlatform platform("/nonexistent/exe");
    CapturedStandardError captured;
    platform.log("hello world");
    long otherThread = 0;
    std::thread([&] {
        otherThread = ::gettid();
        platform.log("from another thread\n");
    }).join();
    std::string text = captured.text();
    EXPECT_TRUE(std::regex_match(text, std::regex(linePattern(::gettid(), "hello world") +
                                                  linePattern(otherThread, "from another thread"))))
        << text;
}

TEST(PosixLog, LinesOfManyThreadsStayWhole) {
    PosixPlatform platform("/nonexistent/exe");
    const std::string body(300, 'x');
    const int threads = 8, linesEach = 200;
    std::string text;
    {
        CapturedStandardError captured;
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([&, t] {
                for (int i = 0; i < linesEach; ++i)
                    platform.log("writer " + std::to_string(t) + " " + body);
            });
        for (auto &writer : writers)
            writer.join();
        text = captured.text();
    }
    std::istringstream lines(text);
    const std::regex whole(
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} unit_platform\[\d+:\d+\] writer \d )" + body);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        ASSERT_TRUE(std::regex_match(line, whole)) << "line " << count << ": " << line;
    EXPECT_EQ(count, threads * linesEach);
}

// Environment variables set or unset for the length of a test.
class EnvironmentValues {
  public:
    void set(const char *name, const char *value) {
        if (!saved_.count(name)) {
            const char *old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentValues() {
        for (const auto &[name, old] : saved_) {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A stand-in zenity on PATH that records its arguments; it takes a moment, so a caller
// that did not wait for it would find no record yet.
class AlertFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::path zenity = tools.write("zenity", "#!/bin/sh\nsleep 0.2\nprintf '%s\\n' \"$@\" > '" +
                                                    record.string() + "'\n");
        ::chmod(zenity.c_str(), 0755);
        environment.set("PATH", tools.str().c_str());
    }
    TempDir tools;
    fs::path record = tools.path() / "zenity-arguments";
    EnvironmentValues environment;
    PosixPlatform platform{"/nonexistent/exe"};
};

const std::string kAwkwardMessage = "Can't load <b>Java</b> & \"$(id)\" 100%\nsecond line";

TEST_F(AlertFixture, WithADisplayShowsThePlainTextDialogAndWaitsForIt) {
    const std::pair<const char *, const char *> displays[] = {{"DISPLAY", ":0"},
                                                              {"WAYLAND_DISPLAY", "wayland-0"}};
    for (const auto &[name, value] : displays) {
        SCOPED_TRACE(name);
        environment.set("DISPLAY", nullptr);
        environment.set("WAYLAND_DISPLAY", nullptr);
        environment.set(name, value);
        fs::remove(record);
        CapturedStandardError captured;
        platform.showCriticalAlert(kAwkwardMessage);
        std::string text = captured.text();
        ASSERT_TRUE(fs::exists(record)) << "the alert returned before the dialog ended";
        EXPECT_EQ(readFile(record), "--error\n--no-markup\n--text=" + kAwkwardMessage + "\n");
        EXPECT_TRUE(std::regex_match(
            text,
            std::regex(linePattern(::gettid(), "Critical alert: " + std::string(R"([\s\S]*)")))))
            << text;
        EXPECT_NE(text.find("Critical alert: " + kAwkwardMessage + "\n"), std::string::npos);
    }
}

TEST_F(AlertFixture, WithoutADisplayOnlyTheLineIsWritten) {
    environment.set("DISPLAY", nullptr);
    environment.set("WAYLAND_DISPLAY", "");
    CapturedStandardError captured;
    platform.showCriticalAlert("No Java found");
    std::string text = captured.text();
    EXPECT_TRUE(std::regex_match(
        text, std::regex(linePattern(::gettid(), "Critical alert: No Java found"))))
        << text;
    EXPECT_FALSE(fs::exists(record));
}

} // namespace
