// The Linux main bundle on real folders: its path from the executable's, its Info.plist,
// and its localized strings chosen by the languages in the environment.
#include "platform/posix/posix_platform.hpp"
#include "support/binary_plist.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

using formats::Dictionary;
using platform::posix::PosixPlatform;
using testing_support::TempDir;

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The provider with an environment of the test's choosing.
class BundleInEnvironment : public PosixPlatform {
  public:
    BundleInEnvironment(const std::string &executable, Environment environment)
        : PosixPlatform(executable), environment_(std::move(environment)) {}
    Environment environment() override { return environment_; }

  private:
    Environment environment_;
};

std::string infoPlist(const std::string &entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
           entries + "</dict>\n</plist>\n";
}

std::string executableIn(const TempDir &dir, const std::string &bundle = "App.app") {
    return dir.str() + "/" + bundle + "/Contents/MacOS/launcher";
}

std::string errorOf(PosixPlatform &platform) {
    try {
        platform.infoDictionary();
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return "";
}

std::string currentFolder() {
    char *folder = ::getcwd(nullptr, 0);
    std::string result = folder ? folder : "";
    std::free(folder);
    return result;
}

} // namespace

TEST(BundlePath, TheBundleAroundContentsMacOSOrElseTheExecutablesFolder) {
    TempDir dir;
    PosixPlatform inBundle(executableIn(dir, "My App.app"));
    EXPECT_EQ(inBundle.bundlePath(), dir.str() + "/My App.app");
    EXPECT_EQ(inBundle.builtInPlugInsPath(), dir.str() + "/My App.app/Contents/PlugIns");

    PosixPlatform plain(dir.str() + "/tools/launcher");
    EXPECT_EQ(plain.bundlePath(), dir.str() + "/tools");

    PosixPlatform onlyMacOS(dir.str() + "/App.app/MacOS/launcher");
    EXPECT_EQ(onlyMacOS.bundlePath(), dir.str() + "/App.app/MacOS");

    PosixPlatform atRoot("/Contents/MacOS/launcher");
    EXPECT_EQ(atRoot.bundlePath(), "/");
    EXPECT_EQ(atRoot.builtInPlugInsPath(), "/Contents/PlugIns");
}

TEST(BundlePath, AGivenPathIsMadeAbsoluteAtOnceButNotResolved) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "real.app/Contents/MacOS");
    std::filesystem::create_directory_symlink(dir.path() / "real.app", dir.path() / "link.app");
    PosixPlatform throughLink(executableIn(dir, "link.app"));
    EXPECT_EQ(throughLink.bundlePath(), dir.str() + "/link.app");

    std::string before = currentFolder();
    ASSERT_EQ(::chdir(dir.str().c_str()), 0);
    PosixPlatform relative("rel.app/Contents/MacOS/launcher");
    PosixPlatform bare("launcher");
    ASSERT_EQ(::chdir("/"), 0); // the launch changes folder before it asks
    std::string real = std::filesystem::canonical(dir.path()).string();
    EXPECT_EQ(relative.bundlePath(), real + "/rel.app");
    EXPECT_EQ(bare.bundlePath(), real);
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST(BundlePath, ThisProcessFindsItsRealExecutable) {
    PosixPlatform self;
    EXPECT_EQ(self.bundlePath(),
              std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

TEST(InfoDictionary, XmlOrBinaryReadOnce) {
    TempDir dir;
    const std::string xml = infoPlist("<key>CFBundleIdentifier</key><string>com.example.viewer"
                                      "</string>\n<key>JVMVersion</key><string>17+</string>\n");
    dir.write("App.app/Contents/Info.plist", xml);
    PosixPlatform platform(executableIn(dir));
    Dictionary info = platform.infoDictionary();
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(*info.find("JVMVersion")->asString(), "17+");
    EXPECT_EQ(platform.bundleIdentifier(), "com.example.viewer");

    dir.write("App.app/Contents/Info.plist", "changed after the first read");
    EXPECT_EQ(platform.infoDictionary().size(), 2u);

    dir.write("Binary.app/Contents/Info.plist", testing_support::binaryPlistFromXml(xml));
    PosixPlatform binaryBundle(executableIn(dir, "Binary.app"));
    EXPECT_EQ(*binaryBundle.infoDictionary().find("JVMVersion")->asString(), "17+");
    EXPECT_EQ(binaryBundle.bundleIdentifier(), "com.example.viewer");
}

TEST(InfoDictionary, AMissingFileIsAnEmptyDictionary) {
    TempDir dir;
    PosixPlatform noInfo(executableIn(dir));
    EXPECT_TRUE(noInfo.infoDictionary().empty());
    EXPECT_EQ(noInfo.bundleIdentifier(), std::nullopt);

    dir.write("File.app/Contents", "a file where the folder would be");
    PosixPlatform noContents(executableIn(dir, "File.app"));
    EXPECT_TRUE(noContents.infoDictionary().empty());
}

TEST(InfoDictionary, AnIdentifierThatIsNoTextIsAbsent) {
    TempDir dir;
    dir.write("App.app/Contents/Info.plist",
              infoPlist("<key>CFBundleIdentifier</key><integer>7</integer>\n"));
    PosixPlatform platform(executableIn(dir));
    EXPECT_EQ(platform.bundleIdentifier(), std::nullopt);
}

TEST(InfoDictionary, BadFilesAreErrorsNamingTheFileAndTheFault) {
    TempDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"<?xml version=\"1.0\"?><plist><dict><key>A</key>", "is not a valid property list."},
        {"", "is not a valid property list."},
        {"bplist00 and then nothing that makes sense", "is not a valid property list."},
        {"{ CFBundleName = Viewer; }", "is not a valid property list."},
        {"<plist><array><string>a</string></array></plist>",
         "is not a valid property list: its top level is a list, not a dictionary."},
        {"<plist><string>a</string></plist>",
         "is not a valid property list: its top level is a text, not a dictionary."},
    };
    int index = 0;
    for (const auto &[content, fault] : cases) {
        std::string bundle = "Bad" + std::to_string(index++) + ".app";
        std::string path = dir.write(bundle + "/Contents/Info.plist", content).string();
        PosixPlatform platform(executableIn(dir, bundle));
        EXPECT_EQ(errorOf(platform), "The Info.plist at " + path + " " + fault) << content;
    }

    std::string folder = dir.mkdir("Folder.app/Contents/Info.plist").string();
    PosixPlatform unreadable(executableIn(dir, "Folder.app"));
    EXPECT_EQ(errorOf(unreadable),
              "The Info.plist at " + folder + " cannot be read: Is a directory.");
    EXPECT_THROW(unreadable.bundleIdentifier(), std::runtime_error);
}

TEST(InfoDictionary, APipeInItsPlaceIsAnErrorNotAHang) {
    TempDir dir;
    dir.mkdir("Pipe.app/Contents");
    std::string path = (dir.path() / "Pipe.app/Contents/Info.plist").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    PosixPlatform platform(executableIn(dir, "Pipe.app"));
    EXPECT_EQ(errorOf(platform),
              "The Info.plist at " + path + " cannot be read: Not a regular file.");
}

namespace {

// A bundle with German, English and Base strings; each file names itself in "Where".
class LocalizedStrings : public ::testing::Test {
  protected:
    TempDir dir;
    std::string resources = dir.str() + "/App.app/Contents/Resources";

    void SetUp() override {
        writeStrings("de.lproj", "\"JRELoadError\" = \"Java lie\u00DF sich nicht laden.\";\n"
                                 "\"Where\" = \"de\";");
        writeStrings("en.lproj", "\"JRELoadError\" = \"Java could not be loaded.\";\n"
                                 "\"OnlyInEnglish\" = \"English only\";\n\"Where\" = \"en\";");
        writeStrings("Base.lproj", "\"Where\" = \"Base\";");
        dir.mkdir("App.app/Contents/Resources/fr.lproj"); // a language without strings
    }

    void writeStrings(const std::string &folder, const std::string &content) {
        dir.write("App.app/Contents/Resources/" + folder + "/Localizable.strings", content);
    }
    void writeInfo(const std::string &entries) {
        dir.write("App.app/Contents/Info.plist", infoPlist(entries));
    }
    std::string lookUp(const std::string &key, Environment environment) {
        BundleInEnvironment platform(executableIn(dir), std::move(environment));
        return platform.localizedString(key);
    }
};

} // namespace

TEST_F(LocalizedStrings, TheUsersLanguageElseTheDevelopmentRegionElseEnglish) {
    EXPECT_EQ(lookUp("JRELoadError", {{"LANG", "de_DE.UTF-8"}}),
              "Java lie\u00DF sich nicht laden.");
    EXPECT_EQ(lookUp("JRELoadError", {{"LANG", "ja_JP.UTF-8"}}), "Java could not be loaded.");
    EXPECT_EQ(lookUp("Where", {{"LANG", "C"}}), "en");
    EXPECT_EQ(lookUp("Where", {{"LANG", "de_AT"}, {"LANGUAGE", "it:de"}}), "de");

    writeInfo("<key>CFBundleDevelopmentRegion</key><string>German</string>\n");
    EXPECT_EQ(lookUp("Where", {{"LANG", "ja_JP"}}), "en"); // "German" is no folder here
    writeInfo("<key>CFBundleDevelopmentRegion</key><string>de</string>\n");
    EXPECT_EQ(lookUp("Where", {{"LANG", "ja_JP"}}), "de");
    EXPECT_EQ(lookUp("Where", {}), "de");
}

TEST_F(LocalizedStrings, AMissingKeyIsTheKeyItselfAndOneFileServes) {
    EXPECT_EQ(lookUp("MainClassNameRequired", {{"LANG", "de_DE"}}), "MainClassNameRequired");
    // The German file is the one in use, so English texts are not mixed in.
    EXPECT_EQ(lookUp("OnlyInEnglish", {{"LANG", "de_DE"}}), "OnlyInEnglish");
    EXPECT_EQ(lookUp("OnlyInEnglish", {{"LANG", "en_GB"}}), "English only");
}

TEST_F(LocalizedStrings, ResourcesThenTheFirstLanguageThenBaseThenTheOthers) {
    // fr.lproj has no strings: Base comes before the remaining languages.
    EXPECT_EQ(lookUp("Where", {{"LANG", "fr_FR"}, {"LANGUAGE", "fr:de"}}), "Base");
    std::filesystem::remove(resources + "/Base.lproj/Localizable.strings");
    EXPECT_EQ(lookUp("Where", {{"LANG", "fr_FR"}, {"LANGUAGE", "fr:de"}}), "de");
    writeStrings("", "\"Where\" = \"unlocalized\";");
    EXPECT_EQ(lookUp("Where", {{"LANG", "de_DE"}}), "unlocalized");
}

TEST_F(LocalizedStrings, ReadOnceAndInAnyEncoding) {
    std::string wide = "\xFE\xFF";
    for (char32_t c : std::u32string(U"\"Where\" = \"\u00FCberall\";")) {
        wide += static_cast<char>(c >> 8);
        wide += static_cast<char>(c & 0xFF);
    }
    writeStrings("de.lproj", wide);
    BundleInEnvironment platform(executableIn(dir), {{"LANG", "de_DE"}});
    EXPECT_EQ(platform.localizedString("Where"), "\u00FCberall");
    writeStrings("de.lproj", "\"Where\" = \"changed\";");
    EXPECT_EQ(platform.localizedString("Where"), "\u00FCberall");
}

TEST_F(LocalizedStrings, ABundleWithoutStringsGivesTheKeys) {
    std::filesystem::remove_all(resources);
    EXPECT_EQ(lookUp("JRELoadError", {{"LANG", "de_DE"}}), "JRELoadError");
}

TEST_F(LocalizedStrings, AFileThatDoesNotParseOrCannotBeReadIsAnError) {
    writeStrings("de.lproj", "\"JRELoadError\" = \"Java lie\u00DF\";\n\"Where\" = de");
    BundleInEnvironment broken(executableIn(dir), {{"LANG", "de_DE"}});
    try {
        broken.localizedString("JRELoadError");
        FAIL() << "the broken file was accepted";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(std::string(error.what()),
                  "The strings file " + resources +
                      "/de.lproj/Localizable.strings is not valid: line 2: expected \";\" after "
                      "the value of \"Where\", found the end of the file.");
    }

    std::filesystem::remove(resources + "/de.lproj/Localizable.strings");
    dir.mkdir("App.app/Contents/Resources/de.lproj/Localizable.strings");
    BundleInEnvironment unreadable(executableIn(dir), {{"LANG", "de_DE"}});
    try {
        unreadable.localizedString("JRELoadError");
        FAIL() << "a folder was read as a strings file";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(std::string(error.what()), "The strings file " + resources +
                                                 "/de.lproj/Localizable.strings cannot be "
                                                 "read: Is a directory.");
    }
}
