// The tools as a packager ships them, used as a user would: installed with
// cmake --install --strip into a prefix that is then moved elsewhere, and unpacked from
// the Debian package cpack makes. Each installation's own bundle-make finds its own
// launcher and makes a bundle around the demo application that starts a real JVM.
#include "hello_bundle.hpp"
#include "support/temp_dir.hpp"
#include "tool_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace tools_test {
namespace {

// The folders of an installation under its prefix.
struct Installation {
    fs::path prefix;
    fs::path bundleMake() const { return prefix / "bin/bundle-make"; }
    fs::path bundleInspect() const { return prefix / "bin/bundle-inspect"; }
    fs::path launcher() const { return prefix / "lib/bundle-launcher/bundle-launcher"; }
};

bool onPath(const std::string &program) {
    return run({"sh", "-c", "command -v " + program}).exitStatus == 0;
}

// What every installation holds and does, wherever it lies.
void expectWorkingInstallation(const Installation &installed, const fs::path &work) {
    for (const fs::path &file :
         {installed.bundleMake(), installed.bundleInspect(), installed.launcher(),
          installed.prefix / "share/man/man1/bundle-make.1.gz",
          installed.prefix / "share/man/man1/bundle-inspect.1.gz",
          installed.prefix / "share/bundle-launcher/macos/entitlements.plist",
          installed.prefix / "share/bundle-launcher/macos/entitlements-system-jdk.plist"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // The Mac signing script, runnable where it was installed.
    const fs::path signing = installed.prefix / "share/bundle-launcher/macos/sign-bundle";
    EXPECT_TRUE(fs::is_regular_file(signing) &&
                (fs::status(signing).permissions() & fs::perms::owner_exec) != fs::perms::none)
        << signing;
    // Stripped: the build's launcher keeps at least its symbol table.
    EXPECT_LT(fs::file_size(installed.launcher()), fs::file_size(BuildPaths::launcher()));

    if (!BuildPaths::helloJar() || !BuildPaths::jdkHome())
        GTEST_SKIP() << "no JDK with javac in this build: the installed tools are not run";
    fs::create_directories(work / "home");
    const fs::path bundle = work / "Hello.app";
    ToolRun made = makeHelloBundle(installed.bundleMake().string(), bundle);
    ASSERT_EQ(made.exitStatus, 0) << made.describe();

    ToolRun inspected = run({installed.bundleInspect().string(), bundle.string()},
                            isolatedEnvironment(work / "home"));
    EXPECT_EQ(inspected.exitStatus, 0) << inspected.describe();
    ToolRun launched = run({(bundle / "Contents/MacOS/Hello").string(), "one"},
                           isolatedEnvironment(work / "home"));
    ASSERT_EQ(launched.exitStatus, 0) << launched.describe();
    EXPECT_THAT(launched.standardOutput, HasSubstr(kHelloRanWithOne));

    // The launcher came from the installation: with a macOS binary in its place, that
    // binary is what the next bundle gets, byte for byte.
    const fs::path macOSBinary = fs::path(BL_TOOLS_OBJECT_FILES) / "jli-universal.o";
    fs::copy_file(macOSBinary, installed.launcher(), fs::copy_options::overwrite_existing);
    const fs::path second = work / "Second.app";
    ToolRun remade = makeHelloBundle(installed.bundleMake().string(), second);
    ASSERT_EQ(remade.exitStatus, 0) << remade.describe();
    EXPECT_TRUE(readFile(second / "Contents/MacOS/Second") == readFile(macOSBinary))
        << "the installation's own launcher";
}

TEST(PackagedTools, AMovedInstallationFindsItsOwnLauncher) {
    testing_support::TempDir temp;
    const fs::path work = fs::canonical(temp.path());
    ToolRun installed = run({BL_PACKAGE_CMAKE, "--install", BL_PACKAGE_BUILD_DIR, "--prefix",
                             (work / "prefix").string(), "--strip"});
    ASSERT_EQ(installed.exitStatus, 0) << installed.describe();
    fs::rename(work / "prefix", work / "moved");
    expectWorkingInstallation({work / "moved"}, work);
}

// The .deb cpack makes of the build, in work/out; empty (with a failure) when none.
fs::path packDebian(const fs::path &work) {
    ToolRun packed = run({BL_PACKAGE_CPACK, "-G", "DEB", "--config",
                          std::string(BL_PACKAGE_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                          (work / "out").string()});
    EXPECT_EQ(packed.exitStatus, 0) << packed.describe();
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(work / "out", error))
        if (entry.path().extension() == ".deb")
            return entry.path();
    ADD_FAILURE() << "no package made\n" << packed.describe();
    return {};
}

TEST(PackagedTools, TheDebianPackageDependsOnLibplistAndWorksUnpacked) {
    if (!onPath("dpkg-deb"))
        GTEST_SKIP() << "dpkg-deb is not installed";
    testing_support::TempDir temp;
    const fs::path work = fs::canonical(temp.path());
    const fs::path package = packDebian(work);
    ASSERT_FALSE(package.empty());

    ToolRun depends = run({"dpkg-deb", "--field", package.string(), "Depends"});
    EXPECT_THAT(depends.standardOutput, HasSubstr("libplist3"));
    EXPECT_THAT(depends.standardOutput, Not(HasSubstr("jdk"))) << "a JDK is only suggested";
    ToolRun suggests = run({"dpkg-deb", "--field", package.string(), "Suggests"});
    EXPECT_THAT(suggests.standardOutput, HasSubstr("jdk"));

    ToolRun unpacked = run({"dpkg-deb", "-x", package.string(), (work / "root").string()});
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.describe();
    expectWorkingInstallation({work / "root/usr"}, work);
}

// What Debian asks of a package: a changelog and a copyright file, compressed manual
// pages, the programs built with its hardening (bound at start, fortified calls),
// and the maintainer the build was configured with.
TEST(PackagedTools, TheDebianPackagePassesLintian) {
    if (!onPath("dpkg-deb") || !onPath("lintian"))
        GTEST_SKIP() << "dpkg-deb or lintian is not installed (tools/install-deps --tests)";
    testing_support::TempDir temp;
    const fs::path work = fs::canonical(temp.path());
    const fs::path package = packDebian(work);
    ASSERT_FALSE(package.empty());
    ToolRun maintainer = run({"dpkg-deb", "--field", package.string(), "Maintainer"});
    EXPECT_EQ(maintainer.standardOutput, std::string(BL_PACKAGE_MAINTAINER) + "\n");

    // Informational tags too, where lintian tells of missing hardening.
    ToolRun checked = run({"lintian", "--info", "--tag-display-limit", "0", package.string()});
    std::vector<std::string> found;
    std::istringstream lines(checked.standardOutput + checked.standardError);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("E: ") || line.starts_with("W: ") ||
            line.find("hardening-") != std::string::npos)
            found.push_back(line);
    EXPECT_THAT(found, testing::IsEmpty()) << checked.describe();
}

} // namespace
} // namespace tools_test
