// The privileged relaunch, run for real as far as a test can: the script the launcher
// makes is read back by the AppleScript stand-in and its shell command run by /bin/sh
// as an ordinary user. Exactly the executable at the hostile path must run, with no
// arguments, and no part of the path may run as a command of its own.
#include "formats/apple_script_parser.hpp"
#include "launcher/bundle_configuration.hpp"
#include "support/temp_dir.hpp"
#include "sys/child_process.hpp"
#include "sys/executable_search.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

constexpr uid_t kNobody = 65534;

// Runs the command with /bin/sh in `folder`, as nobody when the test runs as root
// (through util-linux's setpriv), and waits for it and for what it started in the
// background.
int runAsOrdinaryUser(const std::string &command, const std::string &folder) {
    // "wait" on a line of its own after the command: the background start is awaited
    // without touching the command itself.
    const std::string script = command + "\nwait\n";
    sys::ChildRequest request;
    if (::geteuid() == 0) {
        const std::string nobody = std::to_string(kNobody);
        request.arguments = {sys::findExecutableOnPath("setpriv").value_or("setpriv"),
                             "--reuid=" + nobody, "--regid=" + nobody, "--clear-groups"};
    }
    request.arguments.insert(request.arguments.end(), {"/bin/sh", "-c", script});
    request.workingDirectory = folder;
    request.deadline = std::chrono::seconds(60);
    return sys::runChild(request).exitStatus.value_or(-1);
}

// Everything below `root` whose name begins with `prefix`.
std::vector<std::string> filesNamedFrom(const fs::path &root, const std::string &prefix) {
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it)
        if (it->path().filename().string().starts_with(prefix))
            found.push_back(it->path().string());
    return found;
}

// Makes a bundle whose folder is called `folderName`, relaunches its executable and
// checks what ran. ASSERTs end only this case.
void relaunchFrom(const std::string &folderName) {
    TempDir dir;
    ::chmod(dir.str().c_str(), 0755);
    fs::path work = dir.mkdir("work");
    fs::path marker = dir.mkdir("markers") / "ran";
    ::chmod(work.c_str(), 0777);
    ::chmod(marker.parent_path().c_str(), 0777);

    fs::path bundle = dir.mkdir(folderName + ".app/Contents/MacOS");
    for (fs::path p = bundle; p != dir.path(); p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    fs::path executable = bundle / "Viewer";
    dir.write(fs::relative(executable, dir.path()).string(),
              "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$#\" \"$(id -u)\" > '" + marker.string() + "'\n");
    ::chmod(executable.c_str(), 0755);

    std::string script = launcher::privilegedRelaunchScript(executable.string());
    std::optional<std::string> command = formats::privilegedShellCommand(script);
    ASSERT_TRUE(command.has_value()) << script;

    EXPECT_EQ(runAsOrdinaryUser(*command, work.string()), 0);
    EXPECT_EQ(filesNamedFrom(dir.path(), "PWNED"), std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(marker)) << "the executable did not run: " << *command;
    const std::string expectedUser = std::to_string(::geteuid() == 0 ? kNobody : ::geteuid());
    // Its own path as $0, no arguments, and not as root.
    EXPECT_EQ(readFile(marker), executable.string() + "\n0\n" + expectedUser + "\n");
}

TEST(RelaunchQuoting, StartsExactlyTheExecutableWhateverItsPathHolds) {
    if (::geteuid() == 0 && !sys::findExecutableOnPath("setpriv"))
        GTEST_SKIP() << "as root the command runs as nobody through setpriv (util-linux), "
                        "which is not installed";
    const std::string folderNames[] = {
        "A \"quoted\" 'single' $HOME `id` \\ back\nnew line $(touch PWNED) ;touch PWNED2",
        "'; touch PWNED3; '",
        "\"; touch PWNED4; \"",
        "\\\"; touch PWNED5 #",
        "$(touch PWNED6)`touch PWNED7`&& touch PWNED8 | touch PWNED9 > PWNED10",
        "-n",
        "\t\r tabs and returns",
    };
    for (const std::string &folderName : folderNames) {
        SCOPED_TRACE(folderName);
        relaunchFrom(folderName);
    }
}

} // namespace
