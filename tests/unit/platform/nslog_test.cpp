#include "platform/posix/nslog.hpp"
#include "platform/posix/posix_platform.hpp"
#include "support/environment_values.hpp"
#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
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

// What follows the time stamp ("2026-12-31 03:04:09.123 ") at the start of a line;
// absent when the line does not begin with one.
std::optional<std::string> afterTimeStamp(const std::string &line) {
    const std::string shape = "dddd-dd-dd dd:dd:dd.ddd ";
    if (line.size() < shape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        bool fits = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                    : line[i] == shape[i];
        if (!fits)
            return std::nullopt;
    }
    return line.substr(shape.size());
}

// A line of this test process after its time stamp.
std::string ownLine(long threadId, const std::string &message) {
    return "unit_platform[" + std::to_string(::getpid()) + ":" + std::to_string(threadId) + "] " +
           message + "\n";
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
    std::size_t firstEnd = text.find('\n') + 1;
    EXPECT_EQ(afterTimeStamp(text.substr(0, firstEnd)), ownLine(::gettid(), "hello world"));
    EXPECT_EQ(afterTimeStamp(text.substr(firstEnd)), ownLine(otherThread, "from another thread"));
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
    const std::string process = "unit_platform[" + std::to_string(::getpid()) + ":";
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        std::optional<std::string> rest = afterTimeStamp(line);
        std::size_t threadEnd = rest ? rest->find("] writer ") : std::string::npos;
        ASSERT_TRUE(rest && rest->starts_with(process) && threadEnd != std::string::npos &&
                    rest->substr(threadEnd + 10) == " " + body)
            << "line " << count << ": " << line;
    }
    EXPECT_EQ(count, threads * linesEach);
}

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
    testing_support::EnvironmentValues environment;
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
        EXPECT_EQ(afterTimeStamp(text), ownLine(::gettid(), "Critical alert: " + kAwkwardMessage));
    }
}

TEST_F(AlertFixture, WithoutADisplayOnlyTheLineIsWritten) {
    environment.set("DISPLAY", nullptr);
    environment.set("WAYLAND_DISPLAY", "");
    CapturedStandardError captured;
    platform.showCriticalAlert("No Java found");
    std::string text = captured.text();
    EXPECT_EQ(afterTimeStamp(text), ownLine(::gettid(), "Critical alert: No Java found"));
    EXPECT_FALSE(fs::exists(record));
}

} // namespace
