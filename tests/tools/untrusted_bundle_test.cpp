// bundle-inspect on bundles made to hurt it: each one a few bytes on disk (sparse files,
// links, FIFOs, folder loops) that once made it hang, take gigabytes or say the wrong
// thing. Every run has a small deadline, far above what a sound run takes, and outside
// the sanitizers a cap on its address space, so that a fault fails the case instead of
// stalling the suite or taking the machine's memory.
#include "build_kind.hpp"
#include "formats/plist_writer.hpp"
#include "jar_writer.hpp"
#include "json_reader.hpp"
#include "support/temp_dir.hpp"
#include "tool_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::Contains;
using testing::HasSubstr;

namespace tools_test {
namespace {

void sparse(const fs::path &path, std::uint64_t size) {
    std::ofstream(path, std::ios::app).close();
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
}

void put(std::string &bytes, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// A 64-bit x86_64 ELF library of `size` bytes whose dynamic symbols, half the file, are
// all exported and all name a place in one long text that ends only at the file's end:
// a search that reads each name to its end reads the file's square.
std::string libraryOfNamesRunningOn(std::size_t size) {
    const std::size_t count = size / 2 / 24;
    const std::size_t symbolsAt = 256, namesAt = symbolsAt + count * 24;
    const std::size_t namesSize = size - namesAt;
    std::string elf(size, 'J');
    std::fill_n(elf.begin(), static_cast<std::ptrdiff_t>(namesAt), '\0');
    elf.back() = '\0';
    elf.replace(0, 4,
                "\x7f"
                "ELF");
    elf[4] = 2; // 64-bit
    elf[5] = 1; // little-endian
    elf[6] = 1;
    put(elf, 16, 3, 2);  // a shared object
    put(elf, 18, 62, 2); // x86_64
    put(elf, 20, 1, 4);
    put(elf, 40, 64, 8); // the section headers follow the file header
    put(elf, 52, 64, 2);
    put(elf, 58, 64, 2);
    put(elf, 60, 3, 2); // none, the dynamic symbols, their names
    const std::size_t symbols = 64 + 64, names = 64 + 128;
    put(elf, symbols + 4, 11, 4); // SHT_DYNSYM
    put(elf, symbols + 24, symbolsAt, 8);
    put(elf, symbols + 32, count * 24, 8);
    put(elf, symbols + 40, 2, 4); // its names are section 2
    put(elf, symbols + 56, 24, 8);
    put(elf, names + 4, 3, 4); // SHT_STRTAB
    put(elf, names + 24, namesAt, 8);
    put(elf, names + 32, namesSize, 8);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = symbolsAt + i * 24;
        put(elf, at, i % (namesSize - 1), 4);
        elf[at + 4] = 0x12; // a global function
        put(elf, at + 6, 1, 2);
    }
    return elf;
}

// Folders "a" nested `depth` levels under `top`, the deepest holding a link to /etc.
// Made a level at a time from the one above, since so long a path cannot be named.
void nestedLinkOut(const fs::path &top, int depth) {
    fs::create_directories(top);
    const int start = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(start, 0);
    int at = start;
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(at, "a", 0755), 0) << i;
        const int next = ::openat(at, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        ASSERT_GE(next, 0) << i;
        at = next;
    }
    ASSERT_EQ(::symlinkat("/etc", at, "out"), 0);
    ::close(at);
}

// Removes what nestedLinkOut made, in pieces of a few hundred levels, each moved
// beside `top` first: neither a path nor a walk that holds a descriptor per level
// reaches the bottom of the whole.
void removeNested(const fs::path &top) {
    constexpr int kPiece = 200;
    std::vector<fs::path> pieces{top};
    for (bool deeper = true; deeper;) {
        deeper = false;
        int at = ::open(pieces.back().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; at >= 0 && i < kPiece; ++i) {
            const int next = ::openat(at, "a", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0)
                break;
            ::close(at);
            at = next;
        }
        const fs::path piece = top.string() + "-" + std::to_string(pieces.size());
        if (at >= 0 && ::renameat(at, "a", AT_FDCWD, piece.c_str()) == 0) {
            pieces.push_back(piece);
            deeper = true;
        }
        if (at >= 0)
            ::close(at);
    }
    for (const fs::path &piece : pieces)
        fs::remove_all(piece);
}

struct HostileCase {
    const char *name;
    // Lays the attack into the bundle; `root` holds the bundle and may hold more.
    std::function<void(const FixtureBundle &bundle, const fs::path &root)> attack;
    int exitStatus;
    std::vector<std::string> problems; // each among the problems the report lists
    std::string failure;               // in the reason the user would see, when not empty
    std::vector<std::string> limits;   // prlimit options the run needs
};

void PrintTo(const HostileCase &c, std::ostream *out) {
    *out << c.name;
}

class HostileBundle : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileBundle, IsInspectedQuicklyWithinBoundsAndTellsWhatIsWrong) {
    if (!BuildPaths::recordingJli())
        GTEST_SKIP() << "no recording libjli in this build";
    const HostileCase &c = GetParam();
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    fs::create_directories(root / "home");
    FixtureBundle fixture(root, "Target");
    fixture.installRecordingRuntime("rec");
    formats::Dictionary info;
    info.set("CFBundleIdentifier", "org.example.target");
    info.set("JVMRuntime", "rec");
    info.set("JVMMainClassName", "org.example.Main");
    info.set("JVMClassPath", formats::Array{formats::Value("$APP_ROOT/Contents/Java/app.jar")});
    fixture.writeInfo(info);
    writeJar(fixture.path() / "Contents/Java/app.jar", "Manifest-Version: 1.0\r\n\r\n");
    c.attack(fixture, root);

    std::vector<std::string> command = {"prlimit"};
    // The sanitizers reserve terabytes of address space up front.
    if (!kSanitizedBuild)
        command.push_back("--as=" + std::to_string(std::uint64_t{4} << 30));
    command.insert(command.end(), c.limits.begin(), c.limits.end());
    command.insert(command.end(),
                   {"--", BuildPaths::bundleInspect(), "--json", fixture.path().string()});
    const ToolRun inspected =
        run(command, isolatedEnvironment(root / "home"), std::nullopt, std::chrono::seconds(20));
    std::error_code error;
    if (fs::exists(fs::symlink_status(fixture.path() / "Contents/Resources/deep", error)))
        removeNested(fixture.path() / "Contents/Resources/deep");
    ASSERT_EQ(inspected.exitStatus, c.exitStatus) << inspected.describe();
    const Json report = parseJson(inspected.standardOutput);
    const std::vector<std::string> problems = problemTexts(report);
    for (const std::string &problem : c.problems)
        EXPECT_THAT(problems, Contains(HasSubstr(problem))) << testing::PrintToString(problems);
    EXPECT_EQ(report["wouldLaunch"].boolean(), c.exitStatus == 0);
    if (!c.failure.empty()) {
        EXPECT_THAT(report["failure"]["reason"].text(), HasSubstr(c.failure));
    }
}

std::string resources(const FixtureBundle &bundle) {
    return (bundle.path() / "Contents/Resources").string();
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, HostileBundle,
    testing::Values(
        // a.jar names itself twice over through two links to its own folder: each round
        // doubles the names, but they are all one file.
        HostileCase{"ClassPathLoopingThroughFolderLinks",
                    [](const FixtureBundle &bundle, const fs::path &) {
                        const fs::path java = bundle.path() / "Contents/Java";
                        writeJar(java / "app.jar",
                                 "Manifest-Version: 1.0\r\nClass-Path: d1/app.jar d2/app.jar "
                                 "d1/d2/gone.jar\r\n\r\n");
                        fs::create_symlink(".", java / "d1");
                        fs::create_symlink(".", java / "d2");
                    },
                    0,
                    {"names 'd1/d2/gone.jar' in its Class-Path, and"},
                    "",
                    {}},
        HostileCase{"FifoAsTheStartUpCacheList",
                    [](const FixtureBundle &bundle, const fs::path &) {
                        bundle.writeFile("Contents/Resources/Java.jsa", "cache");
                        ASSERT_EQ(::mkfifo((resources(bundle) + "/Java.jsa.inputs").c_str(), 0600),
                                  0);
                    },
                    0,
                    {"Java.jsa.inputs, cannot be read: Not a regular file"},
                    "",
                    {}},
        HostileCase{"StartUpCacheListLinkedToAnEndlessDevice",
                    [](const FixtureBundle &bundle, const fs::path &) {
                        bundle.writeFile("Contents/Resources/Java.aot", "cache");
                        fs::create_symlink("/dev/zero", resources(bundle) + "/Java.aot.inputs");
                    },
                    0,
                    {"Java.aot.inputs, cannot be read: Not a regular file"},
                    "",
                    {}},
        // Hashing 64 GB of a sparse file would take a minute.
        HostileCase{"StartUpCacheInputOfGigabytes",
                    [](const FixtureBundle &bundle, const fs::path &) {
                        bundle.writeFile("Contents/Resources/Java.aot", "cache");
                        const std::uint64_t size = std::uint64_t{64} << 30;
                        sparse(bundle.path() / "Contents/Java/huge.jar", size);
                        bundle.writeFile("Contents/Resources/Java.aot.inputs",
                                         "0 " + std::to_string(size) + " Contents/Java/huge.jar\n");
                    },
                    0,
                    {"Contents/Java/huge.jar has changed"},
                    "",
                    {}},
        HostileCase{"LibraryWhoseNamesAllRunOnIntoOneText",
                    [](const FixtureBundle &bundle, const fs::path &) {
                        bundle.writeFile("Contents/PlugIns/rec/Contents/Home/lib/jli/libjli.dylib",
                                         libraryOfNamesRunningOn(std::size_t{16} << 20));
                    },
                    1,
                    {"does not export JLI_Launch"},
                    "",
                    {}},
        HostileCase{"InfoPlistOfGigabytes",
                    [](const FixtureBundle &bundle, const fs::path &) {
                        sparse(bundle.path() / "Contents/Info.plist", std::uint64_t{8} << 30);
                    },
                    1,
                    {},
                    "Info.plist cannot be read: File too large (over the limit of 8 MiB)",
                    {}},
        HostileCase{
            "StringsFileOfGigabytes",
            [](const FixtureBundle &bundle, const fs::path &) {
                bundle.writeStrings("");
                sparse(resources(bundle) + "/en.lproj/Localizable.strings", std::uint64_t{8} << 30);
            },
            0,
            {"Localizable.strings cannot be read: File too large (over the limit of 8 MiB)"},
            "",
            {}},
        // Deeper than the descriptors the process may hold: a walk that keeps one per
        // level stops before it reaches the link.
        HostileCase{"LinkOutBelowMoreFoldersThanDescriptors",
                    [](const FixtureBundle &bundle, const fs::path &) {
                        nestedLinkOut(resources(bundle) + "/deep", 100);
                    },
                    0,
                    {"/a/a/out leads out of the bundle, to /etc"},
                    "",
                    {"--nofile=40"}},
        // Deeper than a path can name: what the walk cannot reach is said.
        HostileCase{"FoldersDeeperThanAPathCanName",
                    [](const FixtureBundle &bundle, const fs::path &) {
                        nestedLinkOut(resources(bundle) + "/deep", 2100);
                    },
                    0,
                    {"cannot be listed (File name too long): links in it that lead out of the "
                     "bundle are not found"},
                    "",
                    {}},
        HostileCase{
            "NoExecutable",
            [](const FixtureBundle &bundle, const fs::path &) { fs::remove(bundle.executable()); },
            1,
            {"The bundle has no executable in"},
            "The system cannot start the bundle: its executable",
            {}},
        HostileCase{"FifoAsTheExecutable",
                    [](const FixtureBundle &bundle, const fs::path &) {
                        fs::remove(bundle.executable());
                        ASSERT_EQ(::mkfifo(bundle.executable().c_str(), 0700), 0);
                    },
                    1,
                    {"is not a regular file"},
                    "is not a regular file",
                    {}},
        HostileCase{"ExecutableWithoutThePermissionToRun",
                    [](const FixtureBundle &bundle, const fs::path &) {
                        fs::permissions(bundle.executable(), fs::perms(0644));
                    },
                    1,
                    {"lacks the permission to execute"},
                    "may not be run",
                    {}},
        HostileCase{"ClassPathLeavingTheBundleByDotDot",
                    [](const FixtureBundle &bundle, const fs::path &root) {
                        writeJar(root / "outside.jar", "Manifest-Version: 1.0\r\n\r\n");
                        writeJar(
                            bundle.path() / "Contents/Java/app.jar",
                            "Manifest-Version: 1.0\r\nClass-Path: ../../../outside.jar\r\n\r\n");
                    },
                    0,
                    {"names '../../../outside.jar' in its Class-Path, which leads out of the "
                     "bundle, to "},
                    "",
                    {}}),
    [](const auto &test) { return std::string(test.param.name); });

} // namespace
} // namespace tools_test
