// The user defaults of the Linux provider are the application's own Java preferences:
// entries stored by a real JVM through java.util.prefs are read back here, and broken
// or hostile stores are refused without leaving the user root.
#include "formats/prefs_xml.hpp"
#include "platform/posix/java_prefs.hpp"
#include "platform/posix/posix_platform.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using formats::Dictionary;
using formats::parsePrefsXml;
using platform::posix::javaPrefsUserRoot;
using platform::posix::javaPrefsUserRootFor;
using platform::posix::jvmSystemProperties;
using platform::posix::readJavaPrefsNode;
using testing_support::TempDir;

namespace {

// A dictionary as flat texts: a child dictionary's entries appear as "child/key", an
// empty child as "child/" -> "{}", anything that is not a text as "?".
std::map<std::string, std::string> flat(const Dictionary &dictionary,
                                        const std::string &prefix = "") {
    std::map<std::string, std::string> out;
    for (const auto &[key, value] : dictionary.entries()) {
        if (const auto *text = value.asString()) {
            out[prefix + key] = *text;
        } else if (const auto *inner = value.asDictionary()) {
            if (inner->empty())
                out[prefix + key] = "{}";
            for (auto &entry : flat(*inner, prefix + key))
                out.insert(entry);
        } else {
            out[prefix + key] = "?";
        }
    }
    return out;
}

// The provider with its home folder and log taken from the test.
class PrefsPlatform : public platform::posix::PosixPlatform {
  public:
    explicit PrefsPlatform(std::string home) : home_(std::move(home)) {}
    std::string homeDirectory() override { return home_; }
    std::optional<std::string> userDatabaseHome() override { return home_; }
    void log(const std::string &message) override { lines.push_back(message); }
    std::vector<std::string> lines;

  private:
    std::string home_;
};

constexpr const char *javaProgram = R"(
import java.util.prefs.Preferences;
public class StorePrefs {
    public static void main(String[] args) throws Exception {
        Preferences viewer = Preferences.userRoot().node("/com/example/viewer");
        viewer.put("theme", "dark");
        Preferences options = viewer.node("JVMOptions");
        options.put("-Xmx", "1g");
        options.put("-Dtext", "a\"b<c>&d'e\nf\tg\rh");
        options.put("-Dgr\u00fc\u00dfe", "\u20ac \ud83d\ude00");
        options.put("-Dpath", "/x y/z");
        viewer.node("my.node_\u00e4").put("k", "v");
        viewer.node(".").put("dot", "d");
        viewer.node("empty");
        Preferences.userRoot().flush();
    }
}
)";

// One JVM run for the whole suite: Java starts slowly.
class JavaWrittenPrefs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (std::system("command -v javac >/dev/null 2>&1 && command -v java >/dev/null 2>&1") !=
            0) {
            skipReason = "javac and java are not on PATH";
            return;
        }
        home = std::make_unique<TempDir>();
        home->write("src/StorePrefs.java", javaProgram);
        const std::string dir = home->str();
        // The child gets the temporary folder as its home and as its preferences root,
        // so nothing of the real user's store is touched.
        const std::string command = "cd '" + dir + "/src' && javac StorePrefs.java && HOME='" +
                                    dir + "' java -Djava.util.prefs.userRoot='" + dir +
                                    "' StorePrefs >'" + dir + "/java.log' 2>&1";
        if (std::system(command.c_str()) != 0)
            skipReason =
                "the Java program failed: " + testing_support::readFile(home->path() / "java.log");
    }
    static void TearDownTestSuite() { home.reset(); }
    void SetUp() override {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
    }

    static inline std::unique_ptr<TempDir> home;
    static inline std::string skipReason;
};

TEST_F(JavaWrittenPrefs, NodeHoldsItsEntriesAndEachChildNodeAsADictionary) {
    PrefsPlatform provider(home->str());
    const auto node = provider.userDefaultsDictionary("/com/example/viewer/", {});
    ASSERT_TRUE(node.has_value());
    const std::map<std::string, std::string> expected = {
        {"theme", "dark"},
        {"JVMOptions/-Xmx", "1g"},
        {"JVMOptions/-Dtext", "a\"b<c>&d'e\nf\tg\rh"},
        {"JVMOptions/-Dgr\u00fc\u00dfe", "\u20ac \U0001F600"},
        {"JVMOptions/-Dpath", "/x y/z"},
        {"my.node_\u00e4/k", "v"},
        {"./dot", "d"},
        {"empty/", "{}"},
    };
    EXPECT_EQ(flat(*node), expected);
    EXPECT_TRUE(provider.lines.empty());
}

TEST_F(JavaWrittenPrefs, NodesWithEncodedNamesAreFoundByTheirJavaNames) {
    PrefsPlatform provider(home->str());
    const std::map<std::string, std::map<std::string, std::string>> cases = {
        {"/com/example/viewer/my.node_\u00e4/", {{"k", "v"}}},
        {"/com/example/viewer/./", {{"dot", "d"}}},
        {"/com/example/viewer/JVMOptions/",
         {{"-Xmx", "1g"},
          {"-Dtext", "a\"b<c>&d'e\nf\tg\rh"},
          {"-Dgr\u00fc\u00dfe", "\u20ac \U0001F600"},
          {"-Dpath", "/x y/z"}}},
    };
    for (const auto &[key, entries] : cases) {
        const auto node = provider.userDefaultsDictionary(key, {});
        ASSERT_TRUE(node.has_value()) << key;
        EXPECT_EQ(flat(*node), entries) << key;
    }
}

const std::string doctype = "<!DOCTYPE map SYSTEM \"http://java.sun.com/dtd/preferences.dtd\">";
const std::string header =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n" + doctype + "\n";

TEST(PrefsXml, ReadsWhatTheJdkWritesAndWhatXmlAllowsBesideIt) {
    const std::pair<std::string, std::map<std::string, std::string>> cases[] = {
        {header + "<map MAP_XML_VERSION=\"1.0\"/>\n", {}},
        {header + "<map MAP_XML_VERSION=\"1.0\">\n</map>\n", {}},
        {header + "<map MAP_XML_VERSION=\"1.0\">\n  <entry key=\"-Xmx\" value=\"512m\"/>\n</map>\n",
         {{"-Xmx", "512m"}}},
        {header + "<map MAP_XML_VERSION=\"1.0\">\n  <entry key=\"e\" value=\"&lt;&amp;&gt;&quot;"
                  "&apos;&#10;&#x41;&#128512;\"/>\n</map>\n",
         {{"e", "<&>\"'\nA\U0001F600"}}},
        // No declaration, single quotes, comments, an end tag, spaces around "=",
        // literal white space normalised to spaces, a repeated key keeps the last.
        {"<!-- c -->" + doctype +
             "\n<map>\n<entry value='x y\tz\r\nw' key = 'k'></entry><!-- d -->"
             "<entry key='k2' value='1'/><entry key='k2' value='2'/></map >\n<!-- e -->",
         {{"k", "x y z w"}, {"k2", "2"}}},
        // A byte order mark, a PUBLIC identifier, an older version, references with
        // leading zeros.
        {"\xEF\xBB\xBF<!DOCTYPE map PUBLIC 'x' 'http://java.sun.com/dtd/preferences.dtd'>"
         "<map MAP_XML_VERSION='0.5'><entry key='&#0000065;' value='&#x0041;'/>"
         "<entry key='' value=''/></map>",
         {{"A", "A"}, {"", ""}}},
    };
    for (const auto &[document, entries] : cases) {
        const auto parsed = parsePrefsXml(document);
        ASSERT_TRUE(parsed.entries.has_value()) << document << "\n" << parsed.problem;
        EXPECT_EQ(flat(*parsed.entries), entries) << document;
    }
}

TEST(PrefsXml, RefusesMalformedDocumentsSayingWhereAndWhat) {
    struct Case {
        std::string document;
        std::string problem;
    };
    const std::string map = "<map MAP_XML_VERSION=\"1.0\">\n";
    const Case cases[] = {
        // The JDK validates against its own DTD and refuses a file that names no other.
        {"", "line 1: there is no <!DOCTYPE map SYSTEM"},
        {"<map MAP_XML_VERSION=\"1.0\"/>", "there is no <!DOCTYPE map SYSTEM"},
        {"<!DOCTYPE map SYSTEM \"http://example.com/p.dtd\"><map/>",
         "the DOCTYPE names the DTD \"http://example.com/p.dtd\""},
        {"<!DOCTYPE map><map/>", "the DOCTYPE names no DTD"},
        {header, "line 3: there is no <map> element"},
        {header + map + "<entry key=\"a\" value=\"1\"/>\n",
         "line 5: the <map> element is not closed"},
        {header + map + "<entry key=\"a\"/>\n</map>", "line 4: an <entry> without a value"},
        {header + map + "<entry value=\"1\"/>\n</map>", "an <entry> without a key"},
        {header + map + "<entry key=\"a\" value=\"1\" extra=\"\"/></map>",
         "unexpected attribute extra"},
        {header + map + "<entry key=\"a\" key=\"b\" value=\"1\"/></map>",
         "the attribute key is given twice"},
        {header + map + "<node/></map>", "only <entry> elements belong there"},
        {header + map + "text</map>", "unexpected text inside <map>"},
        {header + map + "<entry key=\"a\" value=\"1<2\"/></map>",
         "\"<\" inside an attribute value"},
        {header + map + "<entry key=\"a\" value=\"&nbsp;\"/></map>", "unknown entity &nbsp;"},
        {header + map + "<entry key=\"a\" value=\"R&D\"/></map>",
         "\"&\" that does not start a reference"},
        {header + map + "<entry key=\"a\" value=\"x&#1;y\"/></map>",
         "&#1; is not a character XML allows"},
        {header + map + "<entry key=\"a\" value=\"&#xD800;\"/></map>",
         "&#xD800; is not a character"},
        {header + map + "<entry key=\"a\" value=\"&#0;\"/></map>", "&#0; is not a character"},
        {header + map + "<entry key=\"a\" value=\"1\">x</entry></map>", "holds content"},
        {header + map + "<entry key=a value=\"1\"/></map>", "expected a quoted attribute value"},
        {header + map + "<entry key=\"a\"value=\"1\"/></map>",
         "expected white space between attributes"},
        {header + "<map MAP_XML_VERSION=\"2.0\"/>", "MAP_XML_VERSION \"2.0\" is not supported"},
        {header + "<map version=\"1.0\"/>", "unexpected attribute version on <map>"},
        {header + "<map/><map/>", "line 3: unexpected content after </map>"},
        {"<!DOCTYPE map SYSTEM \"http://java.sun.com/dtd/preferences.dtd\" [<!ENTITY x \"y\">]>"
         "<map/>",
         "an internal DTD subset is not supported"},
        {"<!DOCTYPE entry><map/>", "the document type is not \"map\""},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><map/>",
         "unsupported encoding \"ISO-8859-1\""},
        {"<?xml encoding=\"UTF-8\"?><map/>", "the XML declaration has no version"},
        {doctype + "<map><!-- never closed </map>", "a comment is not closed"},
        {doctype + "<maps/>", "expected the <map> element"},
        {"<map><entry key=\"\xC3\" value=\"\"/></map>", "line 1: the text is not UTF-8"},
        {"<map>\n\x01</map>", "line 2: a character that XML does not allow"},
    };
    for (const auto &[document, problem] : cases) {
        const auto parsed = parsePrefsXml(document);
        EXPECT_FALSE(parsed.entries.has_value()) << document;
        EXPECT_NE(parsed.problem.find(problem), std::string::npos)
            << document << "\nproblem: " << parsed.problem << "\nexpected: " << problem;
    }
}

// Stores written by hand in a temporary home folder.
class HandWrittenPrefs : public ::testing::Test {
  protected:
    TempDir home;
    std::string root = javaPrefsUserRoot(home.str());
    PrefsPlatform provider{home.str()};

    void node(const std::string &path, const std::string &entries) {
        home.write(".java/.userPrefs/" + path + "/prefs.xml",
                   header + "<map MAP_XML_VERSION=\"1.0\">\n" + entries + "</map>\n");
    }
};

TEST_F(HandWrittenPrefs, MissingNodesAndFoldersWithoutPrefsAreAbsent) {
    node("com/example/viewer/JVMOptions", "<entry key=\"-Xmx\" value=\"1g\"/>\n");
    home.mkdir(".java/.userPrefs/com/example/viewer/notanode");
    home.write(".java/.userPrefs/com/example/viewer/file", "not a node");
    // The intermediate folders have no prefs.xml of their own: a node with no entries.
    const auto viewer = provider.userDefaultsDictionary("/com/example/viewer/", {});
    ASSERT_TRUE(viewer.has_value());
    EXPECT_EQ(flat(*viewer), (std::map<std::string, std::string>{{"JVMOptions/-Xmx", "1g"}}));
    EXPECT_EQ(provider.userDefaultsDictionary("/com/example/other/", {}), std::nullopt);
    EXPECT_EQ(provider.userDefaultsDictionary("/com/example/viewer/file/", {}), std::nullopt);
    EXPECT_TRUE(provider.lines.empty());
    // No store at all.
    PrefsPlatform nobody(home.str() + "/nobody");
    EXPECT_EQ(nobody.userDefaultsDictionary("/com/example/viewer/", {}), std::nullopt);
}

TEST_F(HandWrittenPrefs, ABrokenChildIsSkippedWithOneLineNamingItsFile) {
    const std::pair<std::string, std::string> broken[] = {
        {"truncated XML", header + "<map MAP_XML_VERSION=\"1.0\">\n<entry key=\"-Xmx\" valu"},
        {"not UTF-8", "\xff\xfe<map/>"},
        {"a folder", ""},
    };
    for (const auto &[what, content] : broken) {
        TempDir fresh;
        PrefsPlatform reader(fresh.str());
        fresh.write(".java/.userPrefs/com/example/viewer/Other/prefs.xml",
                    header + "<map MAP_XML_VERSION=\"1.0\"><entry key=\"k\" value=\"v\"/></map>");
        const std::string file =
            fresh.str() + "/.java/.userPrefs/com/example/viewer/JVMOptions/prefs.xml";
        if (what == "a folder")
            fresh.mkdir(".java/.userPrefs/com/example/viewer/JVMOptions/prefs.xml");
        else
            fresh.write(".java/.userPrefs/com/example/viewer/JVMOptions/prefs.xml", content);

        const auto viewer = reader.userDefaultsDictionary("/com/example/viewer/", {});
        ASSERT_TRUE(viewer.has_value()) << what;
        EXPECT_EQ(flat(*viewer), (std::map<std::string, std::string>{{"Other/k", "v"}})) << what;
        ASSERT_EQ(reader.lines.size(), 1u) << what;
        EXPECT_NE(reader.lines[0].find(file), std::string::npos) << reader.lines[0];
    }
}

TEST_F(HandWrittenPrefs, ABrokenOwnFileLeavesTheChildrenReadable) {
    home.write(".java/.userPrefs/com/example/viewer/prefs.xml",
               header + "<map><entry key=\"a\"/></map>");
    node("com/example/viewer/JVMOptions", "<entry key=\"-Xmx\" value=\"1g\"/>\n");
    const auto viewer = provider.userDefaultsDictionary("/com/example/viewer/", {});
    ASSERT_TRUE(viewer.has_value());
    EXPECT_EQ(flat(*viewer), (std::map<std::string, std::string>{{"JVMOptions/-Xmx", "1g"}}));
    ASSERT_EQ(provider.lines.size(), 1u);
    EXPECT_NE(provider.lines[0].find(root + "/com/example/viewer/prefs.xml"), std::string::npos);
    EXPECT_NE(provider.lines[0].find("an <entry> without a value"), std::string::npos)
        << provider.lines[0];
}

TEST_F(HandWrittenPrefs, KeysNeverReachOutsideTheUserRoot) {
    // Stores a path-joining reader would find above and inside the root.
    home.write("prefs.xml", header + "<map><entry key=\"leak\" value=\"home\"/></map>");
    home.write(".java/prefs.xml", header + "<map><entry key=\"leak\" value=\"java\"/></map>");
    home.write(".java/.userPrefs/prefs.xml",
               header + "<map><entry key=\"leak\" value=\"root\"/></map>");
    node("com/example/viewer", "<entry key=\"leak\" value=\"viewer\"/>\n");
    node("com/example/viewer/JVMOptions", "<entry key=\"-Xmx\" value=\"1g\"/>\n");
    const char *keys[] = {
        "",
        "/",
        "//",
        "/../",
        "/../../",
        "/./",
        "/.././",
        "/com/../",
        "/com/example/viewer/../viewer/",
        "/com//example/viewer/",
        "/com/./example/viewer/",
        "com/example/viewer/",
        "/com/example/viewer",
        "/com/example/viewer/JVMOptions/..",
    };
    for (const char *key : keys)
        EXPECT_EQ(provider.userDefaultsDictionary(key, {}), std::nullopt) << key;
    EXPECT_TRUE(provider.lines.empty());
}

TEST(JavaPrefsUserRoot, IsTheDotJavaFolderOfTheHome) {
    EXPECT_EQ(javaPrefsUserRoot("/home/ann"), "/home/ann/.java/.userPrefs");
    // The free function needs no provider: the same store read through it.
    TempDir home;
    home.write(".java/.userPrefs/a/prefs.xml", header + "<map><entry key='k' value='v'/></map>");
    std::vector<std::string> lines;
    const auto node = readJavaPrefsNode(javaPrefsUserRoot(home.str()), "/a/",
                                        [&](const std::string &line) { lines.push_back(line); });
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ(flat(*node), (std::map<std::string, std::string>{{"k", "v"}}));
}

TEST(JavaPrefsUserRoot, FollowsTheJvmsPropertiesThenTheUserDatabaseThenHome) {
    using Properties = std::map<std::string, std::string>;
    using Home = std::optional<std::string>;
    struct Case {
        Properties properties;
        Home database, variable, expected;
    } cases[] = {
        {{}, "/home/ann", "/elsewhere", "/home/ann/.java/.userPrefs"},
        {{}, std::nullopt, "/elsewhere", "/elsewhere/.java/.userPrefs"},
        {{}, "", "/elsewhere", "/elsewhere/.java/.userPrefs"},
        {{}, "relative", "also-relative", std::nullopt},
        {{}, std::nullopt, std::nullopt, std::nullopt},
        {{{"user.home", "/u"}}, "/home/ann", std::nullopt, "/u/.java/.userPrefs"},
        {{{"user.home", "/u"}, {"java.util.prefs.userRoot", "store"}},
         std::nullopt,
         std::nullopt,
         "store/.java/.userPrefs"},
        {{{"java.util.prefs.systemRoot", "/s"}},
         "/home/ann",
         std::nullopt,
         "/home/ann/.java/.userPrefs"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(javaPrefsUserRootFor(c.properties, c.database, c.variable), c.expected)
            << c.database.value_or("(none)") << " " << c.variable.value_or("(none)");
}

TEST(JvmSystemProperties, AreTheLastSettingOfEachDashDOption) {
    EXPECT_EQ(jvmSystemProperties({"-Xmx1g", "-Da=1", "-Db", "-Da=/B.app/x=/B.app", "-D", "-D=v",
                                   "-Dc==", "-da=no", "-Djava.util.prefs.userRoot=/B.appS"}),
              (std::map<std::string, std::string>{{"a", "/B.app/x=/B.app"},
                                                  {"b", ""},
                                                  {"c", "="},
                                                  {"java.util.prefs.userRoot", "/B.appS"}}));
}

} // namespace
