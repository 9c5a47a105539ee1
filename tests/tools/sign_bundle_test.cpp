// packaging/macos/sign-bundle as a packager runs it, with recording stand-ins for
// codesign, ditto and xcrun first on PATH: what it signs, in which order and with
// which flags, and what it refuses. Only a Mac can show that codesign and the notary
// service accept the result; the order and the flags are what this holds.
#include "support/temp_dir.hpp"
#include "tool_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tools_test {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::Not;

const fs::path kScript = fs::path(__FILE__).parent_path() / "../../packaging/macos/sign-bundle";
const std::string kIdentity = "Developer ID Application: Example (TEAM123456)";

// The first bytes of Mach-O files, as much as the script reads: a 64-bit little-endian
// header whose file type says executable (2) or dynamic library (6).
std::string thinHeader(char fileType) {
    std::string header("\xcf\xfa\xed\xfe\x07\x00\x00\x01\x03\x00\x00\x00", 12);
    header += std::string(1, fileType) + std::string(19, '\0');
    return header;
}

// A universal file whose one slice, at offset 64, is an executable.
std::string universalExecutable() {
    std::string file("\xca\xfe\xba\xbe\x00\x00\x00\x01"
                     "\x01\x00\x00\x07\x00\x00\x00\x03\x00\x00\x00\x40\x00\x00\x00\x20"
                     "\x00\x00\x00\x0c",
                     28);
    file.resize(64, '\0');
    return file + thinHeader(2);
}

// One run of a recording stand-in: the tool's name, then its arguments.
using Call = std::vector<std::string>;

std::vector<Call> readRecord(const fs::path &record) {
    std::vector<Call> calls;
    std::ifstream in(record);
    std::string line;
    while (std::getline(in, line)) {
        Call call;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t'))
            call.push_back(field);
        calls.push_back(call);
    }
    return calls;
}

bool has(const Call &call, const std::string &argument) {
    return std::find(call.begin(), call.end(), argument) != call.end();
}

class SignBundle : public testing::Test {
  protected:
    void SetUp() override {
        work = fs::canonical(temp.path());
        // Each stand-in records its name and arguments, one call a line; ditto also
        // makes the archive it is asked for.
        for (const char *tool : {"codesign", "ditto", "xcrun"}) {
            const fs::path stand = temp.write(std::string("bin/") + tool,
                                              "#!/bin/sh\n"
                                              "{ printf '%s' \"$(basename \"$0\")\"\n"
                                              "  for a; do printf '\\t%s' \"$a\"; done\n"
                                              "  echo; } >>\"$RECORD\"\n"
                                              "if [ \"$(basename \"$0\")\" = ditto ]; then\n"
                                              "  for a; do last=$a; done; : >\"$last\"\n"
                                              "fi\n");
            fs::permissions(stand, fs::perms::owner_all);
        }
        environment = {{"PATH", (work / "bin").string() + ":/usr/bin:/bin"},
                       {"RECORD", (work / "record").string()}};
    }

    ToolRun sign(const std::vector<std::string> &arguments) {
        std::vector<std::string> argv = {kScript.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return run(argv, environment);
    }

    testing_support::TempDir temp;
    fs::path work;
    Environment environment;
};

TEST_F(SignBundle, SignsEachMachOFileThenEachRuntimeThenTheApplicationAndNotarizesLast) {
    const fs::path app = work / "Viewer.app";
    const fs::path contents = app / "Contents";
    temp.write("Viewer.app/Contents/Info.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "\t<key>CFBundleExecutable</key>\n\t<string>Viewer</string>\n"
               "\t<key>CFBundleIdentifier</key>\n\t<string>org.example.viewer</string>\n"
               "</dict>\n</plist>\n");
    temp.write("Viewer.app/Contents/MacOS/Viewer", thinHeader(2));
    temp.write("Viewer.app/Contents/MacOS/libjnidispatch.dylib", thinHeader(6));
    temp.write("Viewer.app/Contents/Java/viewer.jar", "PK\x03\x04");
    // A vendor's JDK as it was copied: its own Info.plist and a stale signature.
    const fs::path jdk = contents / "PlugIns/temurin-17.jdk";
    temp.write("Viewer.app/Contents/PlugIns/temurin-17.jdk/Contents/Info.plist", "<plist/>");
    temp.write("Viewer.app/Contents/PlugIns/temurin-17.jdk/Contents/_CodeSignature/CodeResources",
               "stale");
    const std::string home = "Viewer.app/Contents/PlugIns/temurin-17.jdk/Contents/Home/";
    temp.write(home + "bin/java", universalExecutable());
    temp.write(home + "lib/libjli.dylib",
               readFile(fs::path(BL_TOOLS_OBJECT_FILES) / "libjli-x86_64.dylib"));
    temp.write(home + "lib/server/libjvm.dylib", thinHeader(6));
    temp.write(home + "lib/modules", "JIMAGE");
    // A class file begins with the universal magic too.
    temp.write(home + "lib/Probe.class",
               std::string("\xca\xfe\xba\xbe\x00\x00\x00\x3d", 8) + std::string(40, '\0'));
    const fs::path script = temp.write(home + "bin/launch.sh", "#!/bin/sh\n");
    fs::permissions(script, fs::perms::owner_all);
    // A runtime bundle-make made: no Info.plist of its own.
    temp.write("Viewer.app/Contents/PlugIns/lean/Contents/Home/lib/libjli.dylib", thinHeader(6));

    const fs::path entitlements = kScript.parent_path() / "entitlements.plist";
    ToolRun result = sign({"--identity", kIdentity, "--keychain-profile", "notary", app.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    const std::vector<Call> calls = readRecord(work / "record");

    // Every signature: forced, hardened, timestamped, by the identity, never --deep;
    // the entitlements only where a JVM runs (executables and the application).
    std::vector<std::string> signedPaths;
    for (const Call &call : calls) {
        if (call[0] != "codesign" || !has(call, "--sign"))
            continue;
        const std::string &path = call.back();
        signedPaths.push_back(path);
        SCOPED_TRACE(path);
        EXPECT_TRUE(has(call, "--force") && has(call, "--timestamp") && has(call, "runtime"));
        EXPECT_TRUE(has(call, kIdentity));
        EXPECT_FALSE(has(call, "--deep"));
        const bool runsAJvm =
            path == (jdk / "Contents/Home/bin/java").string() || path == app.string();
        EXPECT_EQ(has(call, "--entitlements") && has(call, fs::weakly_canonical(entitlements)),
                  runsAJvm);
    }
    const std::vector<std::string> expected = {
        (jdk / "Contents/Home/bin/java").string(),
        (jdk / "Contents/Home/lib/libjli.dylib").string(),
        (jdk / "Contents/Home/lib/server/libjvm.dylib").string(),
        jdk.string(),
        (contents / "PlugIns/lean/Contents/Home/lib/libjli.dylib").string(),
        (contents / "PlugIns/lean").string(),
        (contents / "MacOS/libjnidispatch.dylib").string(),
        app.string()};
    std::vector<std::string> sortedSigned = signedPaths, sortedExpected = expected;
    std::sort(sortedSigned.begin(), sortedSigned.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedSigned, sortedExpected) << "no other file is signed, none twice";

    // Inside out: a runtime's files before the runtime, both runtimes and the other
    // libraries before the application, which comes last.
    const auto at = [&](const fs::path &path) {
        return std::find(signedPaths.begin(), signedPaths.end(), path.string()) -
               signedPaths.begin();
    };
    for (const char *file : {"bin/java", "lib/libjli.dylib", "lib/server/libjvm.dylib"})
        EXPECT_LT(at(jdk / "Contents/Home" / file), at(jdk)) << file;
    EXPECT_LT(at(contents / "PlugIns/lean/Contents/Home/lib/libjli.dylib"),
              at(contents / "PlugIns/lean"));
    ASSERT_FALSE(signedPaths.empty());
    EXPECT_EQ(signedPaths.back(), app.string());

    // The stale signature is gone, and each Mach-O file's old one removed before it
    // is signed; the lean runtime got an Info.plist to be sealed as a bundle.
    EXPECT_FALSE(fs::exists(jdk / "Contents/_CodeSignature"));
    for (const Call &call : calls) {
        if (has(call, "--remove-signature")) {
            EXPECT_LT(std::find(signedPaths.begin(), signedPaths.end(), call.back()),
                      signedPaths.end())
                << call.back() << " had its signature removed but was not signed";
        }
    }
    const std::string leanInfo = readFile(contents / "PlugIns/lean/Contents/Info.plist");
    EXPECT_NE(leanInfo.find("<string>org.example.viewer.runtime.lean</string>"), std::string::npos)
        << leanInfo;

    // After the signing: verify, zip, submit and wait, staple.
    std::vector<Call> after;
    bool appSigned = false;
    for (const Call &call : calls) {
        if (appSigned)
            after.push_back(call);
        appSigned = appSigned || (has(call, "--sign") && call.back() == app.string());
    }
    ASSERT_EQ(after.size(), 4u) << result.describe();
    EXPECT_EQ(after[0], (Call{"codesign", "--verify", "--deep", "--strict", app.string()}));
    ASSERT_EQ(after[1].size(), 6u);
    EXPECT_EQ(Call(after[1].begin(), after[1].end() - 1),
              (Call{"ditto", "-c", "-k", "--keepParent", app.string()}));
    const std::string archive = after[1].back();
    EXPECT_EQ(fs::path(archive).filename(), "Viewer.zip");
    EXPECT_EQ(after[2], (Call{"xcrun", "notarytool", "submit", archive, "--keychain-profile",
                              "notary", "--wait"}));
    EXPECT_EQ(after[3], (Call{"xcrun", "stapler", "staple", app.string()}));
    EXPECT_FALSE(fs::exists(archive)) << "the archive is removed afterwards";
}

TEST_F(SignBundle, NotarizesASignedBundleWithAnApiKeyAndRefusesIncompleteRequests) {
    temp.write("Viewer.app/Contents/Info.plist", "<plist/>");
    const std::string app = (work / "Viewer.app").string();
    ToolRun notarized = sign({"--notarize-only", "--key", "/keys/AuthKey.p8", "--key-id", "ABC",
                              "--issuer", "0000-1111", app});
    ASSERT_EQ(notarized.exitStatus, 0) << notarized.describe();
    std::vector<Call> calls = readRecord(work / "record");
    ASSERT_EQ(calls.size(), 3u) << notarized.describe();
    EXPECT_EQ(calls[0][0], "ditto");
    EXPECT_EQ(calls[1],
              (Call{"xcrun", "notarytool", "submit", calls[0].back(), "--key", "/keys/AuthKey.p8",
                    "--key-id", "ABC", "--issuer", "0000-1111", "--wait"}));
    EXPECT_EQ(calls[2], (Call{"xcrun", "stapler", "staple", app}));

    const struct {
        std::vector<std::string> arguments;
        const char *named;
    } refused[] = {
        {{app}, "--identity"},
        {{"--identity", "-", (work / "Missing.app").string()}, "no application bundle"},
        {{"--identity", "-", "--key", "/keys/AuthKey.p8", app}, "all three"},
        {{"--notarize-only", app}, "--keychain-profile"},
        {{"--identity", "-", "--entitlements", (work / "none.plist").string(), app},
         "no entitlements file"},
    };
    fs::remove(work / "record");
    for (const auto &c : refused) {
        ToolRun result = sign(c.arguments);
        EXPECT_NE(result.exitStatus, 0) << c.named;
        EXPECT_NE(result.standardError.find(c.named), std::string::npos) << result.describe();
    }
    EXPECT_FALSE(fs::exists(work / "record")) << "nothing was run for a refused request";
}

TEST_F(SignBundle, AnAdHocSignatureHasNoTimestamp) {
    temp.write("Viewer.app/Contents/Info.plist", "<plist/>");
    temp.write("Viewer.app/Contents/MacOS/Viewer", thinHeader(2));
    const std::string app = (work / "Viewer.app").string();
    ToolRun result = sign({"--identity", "-", app});
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    std::vector<Call> calls = readRecord(work / "record");
    ASSERT_EQ(calls.size(), 2u) << result.describe(); // the application, then verify
    EXPECT_THAT(calls[0], Contains("--timestamp=none"));
    EXPECT_THAT(calls[0], Not(Contains("--timestamp")));
    EXPECT_EQ(calls[0].back(), app);
}

} // namespace
} // namespace tools_test
