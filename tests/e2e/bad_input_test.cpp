// Hostile and broken bundles and environments, run against the built launcher on the
// recording libjli. Each row states what the launch must end in: the critical alert
// (a part of its reason) and exit status 1, or a launch that goes on with status 0.
// Whatever a row does, the launcher must not crash or hang, and it must leave every
// file of the fixture as it was, apart from the copy of a JNLP file in the temporary
// folder.
#include "harness.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using formats::Array;
using formats::Dictionary;
using formats::Value;

const std::string kRuntimeHome = "Contents/PlugIns/jre/Contents/Home/";
const std::string kLibrary = kRuntimeHome + "lib/jli/libjli.dylib";

// --------------------------------------------------------------- the fixture's files

// Every entry below a folder (links not followed) with what a change would show: kind
// and mode, size, modification and status-change times, and a link's target.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path &root) {
    Snapshot entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(
             root, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        struct stat info {};
        if (lstat(it->path().c_str(), &info) != 0)
            continue;
        std::string description =
            std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
            std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " +
            std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
        if (S_ISLNK(info.st_mode)) {
            std::error_code linkError;
            description += " -> " + fs::read_symlink(it->path(), linkError).string();
        }
        entries[it->path().lexically_relative(root).string()] = description;
    }
    return entries;
}

bool isJnlpCopyName(const std::string &relative) {
    const std::string name = fs::path(relative).filename().string();
    return fs::path(relative).parent_path() == "tmp" && name.starts_with("jnlpFile.") &&
           name.ends_with(".jnlp") && name.size() == std::string("jnlpFile.XXXXXX.jnlp").size();
}

// What changed between two snapshots, leaving out the recording libjli's own file and,
// when allowed, one new JNLP copy in the temporary folder. That folder's own times are
// not compared: they change whenever a name is reserved there and removed again (as
// the JNLP copy does, or a tool run around the launcher); only what it holds counts.
std::vector<std::string> changes(const Snapshot &before, const Snapshot &after,
                                 const std::string &recording, bool jnlpCopyAllowed) {
    std::vector<std::string> out;
    int copies = 0;
    for (const auto &[path, description] : after) {
        if (path == recording || path == "tmp")
            continue;
        auto old = before.find(path);
        if (old == before.end()) {
            if (jnlpCopyAllowed && isJnlpCopyName(path) && ++copies == 1)
                continue;
            out.push_back("added " + path);
        } else if (old->second != description) {
            out.push_back("changed " + path + ": " + old->second + " / " + description);
        }
    }
    for (const auto &[path, description] : before)
        if (path != recording && !after.contains(path))
            out.push_back("removed " + path);
    return out;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string out;
    for (const auto &line : lines)
        out += line + "\n";
    return out;
}

// --------------------------------------------------------------- the table

// The Info.plist every row starts from: a bundle that launches on the recording runtime.
Dictionary workingInfo() {
    return plist({{"CFBundleName", "Viewer"},
                  {"CFBundleIdentifier", "org.example.viewer"},
                  {"JVMRuntime", "jre"},
                  {"JVMMainClassName", "com.example.Main"}});
}

struct Case {
    std::string what;
    // Changes to the working Info.plist, which is then written as XML.
    std::function<void(Dictionary &)> info = {};
    // Changes to the bundle after that (may overwrite the Info.plist).
    std::function<void(Bundle &)> layout = {};
    // How the launcher is run.
    std::function<RunOptions(const Bundle &)> options = {};
    // A part of the alert's reason ("<bundle>" stands for the bundle's path); absent
    // when the launch goes on.
    std::optional<std::string> alert = std::nullopt;
    // Another part of it.
    std::optional<std::string> alsoSays = std::nullopt;
    // More checks of a launch that went on.
    std::function<void(const Bundle &, const RunResult &)> check = {};
    std::string bundleName = "Viewer";
    bool recordingRuntime = true;
    bool jnlpCopy = false;
    bool needsUnprivilegedUser = false;
};

// A key of the key table holding a value of the wrong kind: the reason names the key
// and the kind found.
Case wrongKind(const std::string &key, const Value &value, const std::string &found,
               const std::function<void(Dictionary &)> &also = {}) {
    return {.what = key + " holds " + found,
            .info =
                [key, value, also](Dictionary &info) {
                    info.set(key, value);
                    if (also)
                        also(info);
                },
            .alert = "The Info.plist key " + key + " must be",
            .alsoSays = "holds " + found};
}

std::string cut(const std::string &bytes, std::size_t keep) {
    return bytes.substr(0, keep);
}

// Bytes that are no property list, the same on every run.
std::string garbage(std::size_t size) {
    std::string out;
    std::uint32_t state = 0x2545F491;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        out += static_cast<char>(state >> 24);
    }
    return out;
}

std::string utf16le(const std::string &ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

// A text object of a binary property list: ASCII bytes (marker 0x50) or UTF-16 units
// (0x60), whatever they hold.
std::string textObject(unsigned char marker, std::size_t count, const std::string &bytes) {
    std::string out;
    if (count < 15)
        out += static_cast<char>(marker | count);
    else
        out += {static_cast<char>(marker | 0x0F), '\x10', static_cast<char>(count)};
    return out + bytes;
}
std::string ascii(const std::string &text) {
    return textObject(0x50, text.size(), text);
}
std::string utf16(const std::u16string &units) {
    std::string bytes;
    for (char16_t unit : units)
        bytes += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    return textObject(0x60, units.size(), bytes);
}

// A binary Info.plist of ASCII keys and text objects made by hand, for texts no writer
// would make (fewer than 15 entries, objects one byte wide in references).
std::string binaryInfo(const std::vector<std::pair<std::string, std::string>> &entries) {
    const std::size_t count = entries.size();
    std::vector<std::string> objects(1, std::string(1, static_cast<char>(0xD0 | count)));
    for (std::size_t i = 0; i < count; ++i) {
        objects[0] += static_cast<char>(1 + i);
        objects.push_back(ascii(entries[i].first));
    }
    for (std::size_t i = 0; i < count; ++i) {
        objects[0] += static_cast<char>(1 + count + i);
        objects.push_back(entries[i].second);
    }
    std::string bytes = "bplist00", table;
    for (const std::string &object : objects) {
        table += {static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size() & 0xFF)};
        bytes += object;
    }
    std::string trailer(32, '\0');
    trailer[6] = 2; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = static_cast<char>(objects.size());
    trailer[30] = static_cast<char>(bytes.size() >> 8);
    trailer[31] = static_cast<char>(bytes.size() & 0xFF);
    return bytes + table + trailer;
}

// The last entries of the vector handed to JLI_Launch.
std::vector<std::string> tail(const RunResult &result, std::size_t count) {
    std::vector<std::string> argv = result.calls.at(0).arguments();
    if (argv.size() < count)
        return argv;
    return std::vector<std::string>(argv.end() - static_cast<std::ptrdiff_t>(count), argv.end());
}

std::vector<Case> cases() {
    const std::string validXml = writePropertyList(Value(workingInfo()), PlistFormat::Xml);
    const std::string validBinary = writePropertyList(Value(workingInfo()), PlistFormat::Binary);
    const std::string infoPlistNamed = "<bundle>/Contents/Info.plist";
    auto noMainClass = [](Dictionary &info) {
        Dictionary kept;
        for (const auto &[key, value] : info.entries())
            if (key != "JVMMainClassName")
                kept.set(key, value);
        info = kept;
    };

    const std::vector<std::string> rawArguments = {"\xFF\xFE", "caf\xE9", "\xC3\x28",
                                                   std::string("a\x80z")};
    std::vector<std::string> manyArguments;
    for (int i = 0; i < 10000; ++i)
        manyArguments.push_back("argument-" + std::to_string(i));

    // The largest single variable execve passes on Linux is 128 KiB ("NAME=value" and
    // its zero byte), so the value is as large as that, and the bundle's long name makes
    // the expanded value more than 1 MiB.
    const std::string bigName = "BIG_PATHS";
    const std::string piece = "$APP_ROOT/lib:";
    std::string bigValue;
    while (bigValue.size() + piece.size() + bigName.size() + 2 <= std::size_t{128} * 1024)
        bigValue += piece;
    const std::string longBundleName = "Viewer" + std::string(120, 'x');

    std::vector<Case> table = {
        // --- the Info.plist itself
        {.what = "truncated XML Info.plist",
         .layout = [=](Bundle &b) { b.writeInfoPlistBytes(cut(validXml, validXml.size() / 2)); },
         .alert = infoPlistNamed},
        {.what = "truncated binary Info.plist",
         .layout =
             [=](Bundle &b) { b.writeInfoPlistBytes(cut(validBinary, validBinary.size() / 2)); },
         .alert = infoPlistNamed},
        {.what = "garbage after the binary magic",
         .layout = [](Bundle &b) { b.writeInfoPlistBytes("bplist00" + garbage(600)); },
         .alert = infoPlistNamed},
        {.what = "binary garbage",
         .layout = [](Bundle &b) { b.writeInfoPlistBytes(garbage(4096)); },
         .alert = infoPlistNamed},
        {.what = "an empty Info.plist",
         .layout = [](Bundle &b) { b.writeInfoPlistBytes(""); },
         .alert = infoPlistNamed},
        {.what = "an Info.plist that is a list",
         .layout =
             [](Bundle &b) {
                 b.writeInfoPlistBytes(
                     writePropertyList(Value(texts({"JVMRuntime"})), PlistFormat::Xml));
             },
         .alert = infoPlistNamed},
        // Texts refused whole, not launched cut short or with a character dropped.
        {.what = "a zero character in a binary Info.plist's ASCII text",
         .layout =
             [](Bundle &b) {
                 b.writeInfoPlistBytes(binaryInfo(
                     {{"JVMRuntime", ascii("jre")},
                      {"JVMMainClassName", ascii(std::string("org.example.Main\0Evil", 21))}}));
             },
         .alert = infoPlistNamed,
         .alsoSays = "JVMMainClassName holds a zero character"},
        {.what = "a lone UTF-16 surrogate in a binary Info.plist's text",
         .layout =
             [](Bundle &b) {
                 b.writeInfoPlistBytes(binaryInfo(
                     {{"JVMRuntime", ascii("jre")},
                      {"JVMMainClassName", utf16(u"org.example.Main" +
                                                 std::u16string(1, char16_t(0xD800)) + u"Evil")}}));
             },
         .alert = infoPlistNamed,
         .alsoSays = "JVMMainClassName holds a UTF-16 surrogate without its partner"},
        {.what = "a hand-made binary Info.plist",
         .layout =
             [](Bundle &b) {
                 b.writeInfoPlistBytes(
                     binaryInfo({{"JVMRuntime", ascii("jre")},
                                 {"JVMMainClassName", utf16(u"org.\u00E9xample.Main")}}));
             },
         .check =
             [](const Bundle &, const RunResult &result) {
                 EXPECT_EQ(tail(result, 1).at(0), "org.\u00E9xample.Main");
             }},
        {.what = "an Info.plist that is a folder",
         .layout =
             [](Bundle &b) {
                 fs::remove(b.path() / "Contents/Info.plist");
                 fs::create_directory(b.path() / "Contents/Info.plist");
             },
         .alert = infoPlistNamed},

        // --- every key of the key table with a value of the wrong kind
        wrongKind("JVMDebug", Value(texts({"YES"})), "a list"),
        // Only the opening debug line shows the name: it is shown as it is and the
        // launch goes on, as it would without debugging.
        {.what = "CFBundleName holds a dictionary, with debugging on",
         .info =
             [](Dictionary &info) {
                 info.set("CFBundleName", Value(plist({{"en", "Viewer"}})));
                 info.set("JVMDebug", true);
             },
         .check =
             [](const Bundle &, const RunResult &result) {
                 EXPECT_TRUE(result.logged("int launch(char *, int, char **) \n\n\n\nLoading "
                                           "Application '{en = Viewer; }'"))
                     << result.describe();
             }},
        wrongKind("WorkingDirectory", Value(std::int64_t{7}), "an integer"),
        wrongKind("JVMRuntime", Value(texts({"jre"})), "a list"),
        wrongKind("JVMVersion", Value(1.8), "a real number"),
        wrongKind("JREPreferred", Value(formats::Date{86400}), "a date"),
        wrongKind("JDKPreferred", Value(formats::Date{86400}), "a date"),
        wrongKind("JVMJNLPLauncher", Value(texts({"app.jnlp"})), "a list"),
        wrongKind("JVMOptions", Value("-Xmx512m"), "a text"),
        wrongKind("JVMOptions", Value(Array{Value("-Xmx512m"), Value(std::int64_t{3})}),
                  "an integer"),
        wrongKind("JVMDefaultOptions", Value(texts({"-Xmx512m"})), "a list"),
        wrongKind("JVMDefaultOptions", Value(plist({{"-Xmx", "-Xmx512m"}, {"-Xss", true}})),
                  "a boolean"),
        wrongKind("JVMArguments", Value(plist({{"--verbose", "yes"}})), "a dictionary"),
        wrongKind("JVMJARLauncher", Value(true), "a boolean"),
        wrongKind("JVMMainClassName", Value(texts({"com.example.Main"})), "a list"),
        wrongKind("JVMClassPath",
                  Value(Array{Value("$APP_ROOT/Contents/Java/app.jar"),
                              Value(formats::Data{{0xCA, 0xFE}})}),
                  "data"),
        wrongKind("IgnorePSN", Value(formats::Data{{1}}), "data"),

        // --- strings files
        {.what = "a strings file that is not UTF-8",
         .info = noMainClass,
         .layout =
             [](Bundle &b) { b.writeStrings("en", "\"MainClassNameRequired\" = \"caf\xE9\";\n"); },
         .alert = "MainClassNameRequired"},
        {.what = "a UTF-16 strings file of odd length",
         .info = noMainClass,
         .layout =
             [](Bundle &b) {
                 b.writeStrings("en", utf16le("\"MainClassNameRequired\" = \"x\";") + "\"");
             },
         .alert = "MainClassNameRequired"},

        // --- the Java folder
        {.what = "Contents/Java a dangling link",
         .layout =
             [](Bundle &b) {
                 fs::remove(b.path() / "Contents/Java");
                 fs::create_symlink("Nowhere", b.path() / "Contents/Java");
             },
         .alert = "JavaDirectoryNotFound"},
        {.what = "Contents/Java a file",
         .layout =
             [](Bundle &b) {
                 fs::remove(b.path() / "Contents/Java");
                 b.writeFile("Contents/Java", "not a folder\n");
             },
         .alert = "JavaDirectoryNotFound"},
        {.what = "Contents/Java that cannot be listed",
         .layout = [](Bundle &b) { fs::permissions(b.path() / "Contents/Java", fs::perms::none); },
         .alert = "JavaDirectoryNotFound",
         .needsUnprivilegedUser = true},

        // --- the runtime
        {.what = "the runtime folder a loop of links",
         .layout =
             [](Bundle &b) {
                 fs::create_directories(b.path() / "Contents/PlugIns");
                 fs::create_symlink("loop", b.path() / "Contents/PlugIns/jre");
                 fs::create_symlink("jre", b.path() / "Contents/PlugIns/loop");
             },
         .alert = "JRELoadError",
         .recordingRuntime = false},
        {.what = "libjli.dylib a text file",
         .layout = [=](Bundle &b) { b.writeFile(kLibrary, "#!/bin/sh\necho not a library\n"); },
         .alert = "JRELoadError",
         .recordingRuntime = false},
        {.what = "libjli.dylib a folder",
         .layout = [=](Bundle &b) { fs::create_directories(b.path() / kLibrary); },
         .alert = "JRELoadError",
         .recordingRuntime = false},
        {.what = "libjli.dylib a library cut short",
         .layout =
             [=](Bundle &b) {
                 b.writeFile(kLibrary,
                             cut(testing_support::readFile(BuildPaths::recordingJli()), 2048));
             },
         .alert = "JRELoadError",
         .recordingRuntime = false},
        {.what = "libjli.dylib a library without JLI_Launch",
         .layout =
             [=](Bundle &b) {
                 fs::create_directories((b.path() / kLibrary).parent_path());
                 fs::create_symlink(BuildPaths::noJliEntry(), b.path() / kLibrary);
             },
         .alert = "JRELoadError",
         .recordingRuntime = false},

        // --- the bundle path
        {.what = "a bundle path with a colon",
         .alert = "BundlePathContainsColon",
         .bundleName = "Vie:wer"},

        // --- the JNLP file
        {.what = "a JNLP file that is a folder",
         .info = [](Dictionary &info) { info.set("JVMJNLPLauncher", "app.jnlp"); },
         .layout = [](Bundle &b) { fs::create_directory(b.path() / "app.jnlp"); },
         .alert = "File copy error"},
        {.what = "a JNLP file that is a FIFO",
         .info = [](Dictionary &info) { info.set("JVMJNLPLauncher", "app.jnlp"); },
         .layout = [](Bundle &b) { ASSERT_EQ(mkfifo((b.path() / "app.jnlp").c_str(), 0600), 0); },
         .alert = "File copy error"},
        {.what = "a JNLP file that is a link to /dev/zero",
         .info = [](Dictionary &info) { info.set("JVMJNLPLauncher", "app.jnlp"); },
         .layout = [](Bundle &b) { fs::create_symlink("/dev/zero", b.path() / "app.jnlp"); },
         .alert = "File copy error"},
        {.what = "a JNLP file with odd bytes in it",
         .info = [](Dictionary &info) { info.set("JVMJNLPLauncher", "app.jnlp"); },
         .layout = [](Bundle &b) { b.writeFile("app.jnlp", garbage(3000)); },
         .check =
             [](const Bundle &, const RunResult &result) {
                 EXPECT_EQ(testing_support::readFile(tail(result, 1).at(0)), garbage(3000));
             },
         .jnlpCopy = true},

        // --- program arguments and the environment
        {.what = "program arguments that are not UTF-8",
         .options = [=](const Bundle &) { return RunOptions{.arguments = rawArguments}; },
         .check =
             [=](const Bundle &, const RunResult &result) {
                 EXPECT_EQ(tail(result, rawArguments.size()), rawArguments);
             }},
        {.what = "environment values that are not UTF-8",
         .options =
             [](const Bundle &) {
                 return RunOptions{.environment = {{"RAW_PLAIN", "\xFF\xFE\x80"},
                                                   {"RAW_ROOT", "\xC3\x28$APP_ROOT\xFF"},
                                                   {"RECORDING_JLI_ENV", "RAW_PLAIN,RAW_ROOT"}}};
             },
         .check =
             [](const Bundle &b, const RunResult &result) {
                 const auto &environment = result.calls.at(0).environment;
                 EXPECT_EQ(environment.at("RAW_PLAIN"), "\xFF\xFE\x80");
                 EXPECT_EQ(environment.at("RAW_ROOT"), "\xC3\x28" + b.str() + "\xFF");
             }},
        {.what = "an environment variable that grows past 1 MiB",
         .options =
             [=](const Bundle &) {
                 return RunOptions{
                     .environment = {{bigName, bigValue}, {"RECORDING_JLI_ENV", bigName}}};
             },
         .check =
             [=](const Bundle &b, const RunResult &result) {
                 const std::size_t count = bigValue.size() / piece.size();
                 std::string expected;
                 for (std::size_t i = 0; i < count; ++i)
                     expected += b.str() + "/lib:";
                 ASSERT_GT(expected.size(), 1024u * 1024u);
                 EXPECT_EQ(result.calls.at(0).environment.at(bigName), expected);
             },
         .bundleName = longBundleName},
        {.what = "10,000 program arguments",
         .options = [=](const Bundle &) { return RunOptions{.arguments = manyArguments}; },
         .check =
             [=](const Bundle &, const RunResult &result) {
                 EXPECT_EQ(tail(result, manyArguments.size()), manyArguments);
                 EXPECT_EQ(tail(result, manyArguments.size() + 1).front(), "com.example.Main")
                     << "right after the main class, once";
             }},

        // --- the working directory and the user's defaults
        {.what = "a working directory that does not exist",
         .info =
             [](Dictionary &info) { info.set("WorkingDirectory", "$APP_ROOT/Contents/Nowhere"); },
         .check =
             [](const Bundle &b, const RunResult &result) {
                 EXPECT_EQ(result.calls.at(0).cwd, fs::canonical(b.temp().path()).string())
                     << "the directory stays the one the launcher started in";
             }},
        {.what = "a user-defaults store that is not valid",
         .info =
             [](Dictionary &info) {
                 info.set("JVMDefaultOptions", Value(plist({{"-Xmx", "-Xmx256m"}})));
                 // The JVM's store, and so the launcher's, is under user.home.
                 info.set("JVMOptions", Value(texts({"-Duser.home=$APP_ROOT/../home"})));
             },
         .layout =
             [](Bundle &b) {
                 fs::path file = b.home() / ".java/.userPrefs/org/example/viewer/JVMOptions";
                 fs::create_directories(file);
                 std::ofstream(file / "prefs.xml", std::ios::binary)
                     << "<?xml version=\"1.0\"?>\n<map><entry key=\"-Xmx\" value=\"-Xmx4g\"";
             },
         .check =
             [](const Bundle &b, const RunResult &result) {
                 const std::string prefix =
                     "Ignoring the Java preferences file " + b.str() +
                     "/../home/.java/.userPrefs/org/example/viewer/JVMOptions/prefs.xml: ";
                 std::size_t lines = 0;
                 for (const auto &message : result.messages())
                     lines += message.starts_with(prefix) ? 1u : 0u;
                 EXPECT_EQ(lines, 1u) << result.describe();
                 EXPECT_EQ(tail(result, 2).front(), "-Xmx256m") << "the bundle's own default";
             }},
    };
    return table;
}

// The user a row that needs one runs as when the tests run as root.
constexpr uid_t kNobody = 65534;

// How a row is run as an unprivileged user: directly when the tests are not root;
// as root, the row's files are handed to nobody and the launcher is started through
// setpriv with nobody's ids. Absent, with the reason, when neither is possible.
struct Unprivileged {
    std::vector<std::string> wrapper;
    std::string impossible;
};

Unprivileged unprivilegedRun(const Bundle &bundle) {
    if (geteuid() != 0)
        return {};
    if (system("command -v setpriv >/dev/null 2>&1") != 0)
        return {{}, "running as root, and setpriv (to run as nobody) is missing"};
    if (auto closed = folderOthersCannotEnter(bundle.temp().path()))
        return {{},
                "the user nobody cannot reach the temporary folder through " + closed->string()};
    std::error_code error;
    bool handed = true;
    for (auto it = fs::recursive_directory_iterator(bundle.temp().path(), error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        handed = lchown(it->path().c_str(), kNobody, kNobody) == 0 && handed;
    if (error || !handed || chown(bundle.temp().path().c_str(), kNobody, kNobody) != 0)
        return {{}, "running as root, and the row's files cannot be handed to nobody"};
    const std::string id = std::to_string(kNobody);
    return {{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"}, {}};
}

std::string testName(const testing::TestParamInfo<Case> &info) {
    std::string name;
    for (char c : info.param.what)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

class BadInput : public testing::TestWithParam<Case> {};

// Each row: nothing crashes, hangs or touches the fixture's files, and every failure
// says what was wrong.
TEST_P(BadInput, EndsAsItShould) {
    const Case &c = GetParam();
    Bundle bundle(c.bundleName);
    // A row run as another user has nothing of the build folder in its bundle: the
    // checkout may lie where that user cannot reach it.
    if (c.recordingRuntime)
        bundle.installRecordingRuntime("jre", JliLayout::LibJli,
                                       c.needsUnprivilegedUser ? RuntimeFiles::Copied
                                                               : RuntimeFiles::Linked);
    Dictionary info = workingInfo();
    if (c.info)
        c.info(info);
    bundle.writeInfoPlist(info);
    if (c.layout)
        c.layout(bundle);
    fs::path temporary = bundle.temp().mkdir("tmp");

    RunOptions options = c.options ? c.options(bundle) : RunOptions{};
    options.environment.emplace_back("TMPDIR", temporary.string());
    options.timeout = std::chrono::seconds(60);
    if (c.needsUnprivilegedUser) {
        Unprivileged run = unprivilegedRun(bundle);
        if (!run.impossible.empty())
            GTEST_SKIP() << "the row needs an unprivileged user: " << run.impossible;
        options.wrapper = run.wrapper;
    }

    const Snapshot before = snapshot(bundle.temp().path());
    RunResult result = bundle.run(options);
    const Snapshot after = snapshot(bundle.temp().path());

    EXPECT_FALSE(result.timedOut) << result.describe();
    EXPECT_EQ(result.signal, 0) << result.describe();
    const std::string recording =
        bundle.recordingFile().lexically_relative(bundle.temp().path()).string();
    EXPECT_EQ(joined(changes(before, after, recording, c.jnlpCopy)), "")
        << "files touched outside the JNLP copy";

    if (c.alert) {
        std::string expected = *c.alert;
        if (expected.starts_with("<bundle>"))
            expected.replace(0, 8, bundle.str());
        EXPECT_EQ(result.exitStatus, 1) << result.describe();
        ASSERT_TRUE(result.alert()) << result.describe();
        EXPECT_NE(result.alert()->find(expected), std::string::npos)
            << "reason: " << *result.alert();
        if (c.alsoSays) {
            EXPECT_NE(result.alert()->find(*c.alsoSays), std::string::npos)
                << "reason: " << *result.alert();
        }
        EXPECT_TRUE(result.calls.empty()) << "the JVM must not be started";
    } else {
        EXPECT_EQ(result.exitStatus, 0) << result.describe();
        EXPECT_FALSE(result.alert()) << result.describe();
        ASSERT_EQ(result.calls.size(), 1u) << result.describe();
        if (c.check)
            c.check(bundle, result);
    }
}

// Rows print as their description in gtest's messages.
void PrintTo(const Case &c, std::ostream *out) {
    *out << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInput, testing::ValuesIn(cases()), testName);

} // namespace
} // namespace e2e
