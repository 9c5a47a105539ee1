// The launch-context system properties: standard folders, the user's home, the
// sandbox flag and the modifier keys.
#include "command_fixture.hpp"

#include <gtest/gtest.h>

using command_testing::CommandFixture;
using command_testing::textsOf;
using Domain = platform::FolderDomain;
using Folder = platform::StandardFolder;

namespace {

constexpr const char *kLibraryPathEntry = "-Djava.library.path=/B/Contents/MacOS";
constexpr std::pair kUserLibrary{Folder::Library, Domain::User};

std::string number(auto value) {
    return std::to_string(static_cast<std::uint64_t>(value));
}

struct SystemProperties : CommandFixture, ::testing::Test {
    std::string userLibrary;

    SystemProperties() {
        userLibrary = dir.mkdir("home/Library").string();
        fake.sandboxed = true;
        // Every row answers with its own path: folder and domain numbers in the text.
        const std::pair<Folder, Domain> rows[] = {{Folder::Documents, Domain::User},
                                                  {Folder::ApplicationSupport, Domain::User},
                                                  {Folder::Caches, Domain::User},
                                                  {Folder::Applications, Domain::User},
                                                  {Folder::AutosavedInformation, Domain::User},
                                                  {Folder::Desktop, Domain::User},
                                                  {Folder::Downloads, Domain::User},
                                                  {Folder::Movies, Domain::User},
                                                  {Folder::Music, Domain::User},
                                                  {Folder::Pictures, Domain::User},
                                                  {Folder::SharedPublic, Domain::User},
                                                  {Folder::Library, Domain::Local},
                                                  {Folder::ApplicationSupport, Domain::Local},
                                                  {Folder::Caches, Domain::Local},
                                                  {Folder::Applications, Domain::Local},
                                                  {Folder::User, Domain::Local}};
        for (const auto &[folder, domain] : rows)
            fake.folders[{folder, domain}] = {"/f" + number(folder) + "d" + number(domain)};
        fake.folders[kUserLibrary] = {userLibrary};
        fake.databaseHome = "/home/jane doe";
        fake.modifiers = 0;
        state.systemArguments = {{kLibraryPathEntry, {"system property", "library path", {}}}};
    }

    std::vector<std::string> added() {
        command::addLaunchContextProperties(state, fake);
        const std::vector<std::string> list = textsOf(state.systemArguments);
        EXPECT_EQ(list.at(0), kLibraryPathEntry);
        return {list.begin() + 1, list.end()};
    }
};

} // namespace

TEST_F(SystemProperties, EveryLookupAnsweringGivesTheEntriesInTheirOrder) {
    const std::vector<std::string> expected = {
        "-DLibraryDirectory=" + userLibrary,
        "-DDocumentsDirectory=/f9d1",
        "-DApplicationSupportDirectory=/f14d1",
        "-DCachesDirectory=/f13d1",
        "-DApplicationDirectory=/f1d1",
        "-DAutosavedInformationDirectory=/f11d1",
        "-DDesktopDirectory=/f12d1",
        "-DDownloadsDirectory=/f15d1",
        "-DMoviesDirectory=/f17d1",
        "-DMusicDirectory=/f18d1",
        "-DPicturesDirectory=/f19d1",
        "-DSharedPublicDirectory=/f21d1",
        "-DSystemLibraryDirectory=/f5d2",
        "-DSystemApplicationSupportDirectory=/f14d2",
        "-DSystemCachesDirectory=/f13d2",
        "-DSystemApplicationDirectory=/f1d2",
        "-DSystemUserDirectory=/f7d2",
        "-DUserHome=/home/jane doe", // one entry, unquoted
        "-DSandboxEnabled=true",
        "-DLaunchModifierFlags=0",
        "-DLaunchModifierFlagCapsLock=false",
        "-DLaunchModifierFlagShift=false",
        "-DLaunchModifierFlagControl=false",
        "-DLaunchModifierFlagOption=false",
        "-DLaunchModifierFlagCommand=false",
        "-DLaunchModifierFlagNumericPad=false",
        "-DLaunchModifierFlagHelp=false",
        "-DLaunchModifierFlagFunction=false",
    };
    EXPECT_EQ(added(), expected);
    EXPECT_TRUE(fake.logLines.empty());
}

TEST_F(SystemProperties, ModifierFlagsAreMaskedToTheDeviceIndependentBits) {
    const char *names[] = {"CapsLock", "Shift",      "Control", "Option",
                           "Command",  "NumericPad", "Help",    "Function"};
    struct Case {
        std::uint64_t raw;
        const char *flagsEntry;
        std::vector<std::string> held;
    };
    const Case cases[] = {
        {0x20000 | 0x80000, "-DLaunchModifierFlags=655360", {"Shift", "Option"}},
        {0x20102, "-DLaunchModifierFlags=131072", {"Shift"}},
        {0x10000, "-DLaunchModifierFlags=65536", {"CapsLock"}},
        {0xFF0000,
         "-DLaunchModifierFlags=16711680",
         {"CapsLock", "Shift", "Control", "Option", "Command", "NumericPad", "Help", "Function"}},
        // Bits 24 to 31 count in the flags but have no property; bit 32 and up are dropped.
        {0x1000000 | 0x100000000 | 0xFFFF, "-DLaunchModifierFlags=16777216", {}},
    };
    for (const auto &c : cases) {
        CommandFixture f;
        f.fake.modifiers = c.raw;
        command::addLaunchContextProperties(f.state, f.fake);
        std::vector<std::string> expected = {c.flagsEntry};
        for (const char *name : names) {
            bool held = std::find(c.held.begin(), c.held.end(), name) != c.held.end();
            expected.push_back(std::string("-DLaunchModifierFlag") + name + "=" +
                               (held ? "true" : "false"));
        }
        const std::vector<std::string> list = textsOf(f.state.systemArguments);
        ASSERT_GE(list.size(), 9u);
        EXPECT_EQ(std::vector<std::string>(list.end() - 9, list.end()), expected) << c.raw;
    }
}

TEST_F(SystemProperties, LookupsThatDoNotAnswerLeaveOutTheirEntries) {
    fake.folders[{Folder::Documents, Domain::User}] = {"/first documents", "/second documents"};
    fake.folders.erase({Folder::ApplicationSupport, Domain::User});
    fake.databaseHome.reset();
    fake.modifiers.reset();
    auto list = added();
    ASSERT_EQ(list.size(), 17u);
    EXPECT_EQ(list[1], "-DDocumentsDirectory=/first documents");
    EXPECT_EQ(list[2], "-DCachesDirectory=/f13d1");
    EXPECT_EQ(list[15], "-DSystemUserDirectory=/f7d2");
    // No UserHome, and no modifier entries: the list ends with the sandbox flag.
    EXPECT_EQ(list.back(), "-DSandboxEnabled=true");
}

TEST(SandboxFlag, FollowsThePlatformsSandboxAndNotTheUsersLibrary) {
    // A Containers folder is in the Library of any Mac that has run a sandboxed
    // application; inside a sandbox the Library is the container's own.
    struct Case {
        const char *name;
        bool sandboxed;
        bool containersFolder;
        bool libraryAnswers;
        const char *entry;
    };
    const Case cases[] = {
        {"unsandboxed, Containers folder there", false, true, true, "-DSandboxEnabled=false"},
        {"sandboxed, no Containers folder", true, false, true, "-DSandboxEnabled=true"},
        {"sandboxed, no Library answer", true, false, false, "-DSandboxEnabled=true"},
    };
    for (const auto &c : cases) {
        CommandFixture f;
        const std::string library = f.dir.mkdir("Library").string();
        if (c.containersFolder)
            f.dir.mkdir("Library/Containers");
        if (c.libraryAnswers)
            f.fake.folders[kUserLibrary] = {library};
        f.fake.sandboxed = c.sandboxed;
        f.fake.databaseHome.reset();
        command::addLaunchContextProperties(f.state, f.fake);
        EXPECT_EQ(f.state.systemArguments.back().text, c.entry) << c.name;
    }
}
