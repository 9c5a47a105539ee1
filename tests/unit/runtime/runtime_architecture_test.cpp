// The system search prefers a runtime whose libjli has a slice for the architecture
// the launcher runs as, with the real Mach-O files of tests/tools/object_files as the
// runtimes' libraries: an Intel-only JRE or JDK is passed over (and logged) for a JDK
// that java_home's architecture filter finds, and taken only when nothing else is.
#include "runtime/java_search.hpp"
#include "runtime/runtime_architecture.hpp"

#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using object_file::Format;
using object_file::Machine;
using platform::TaskOutput;
using testing_support::FakePlatform;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

const std::string kSearch = "NSString *findJavaDylib(NSString *, _Bool, _Bool, _Bool, _Bool) ";
const std::string kPlugInJava =
    "/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home/bin/java";
const std::string kJavaHome = "/usr/libexec/java_home";
const Machine kAppleSilicon{Format::MachO, "arm64"};
const Machine kIntelMac{Format::MachO, "x86_64"};

// java_home answering by its arguments: the architecture filter gets its own answer.
struct JavaHomeByArguments : FakePlatform {
    std::map<std::vector<std::string>, TaskOutput> answers;
    TaskOutput runTask(const std::string &path, const std::vector<std::string> &args) override {
        if (path == kJavaHome) {
            tasksRun.emplace_back(path, args);
            auto it = answers.find(args);
            return it == answers.end() ? TaskOutput{"", "Unable to find any JVMs matching"}
                                       : it->second;
        }
        return FakePlatform::runTask(path, args);
    }
};

class RuntimeArchitecture : public testing::Test {
  protected:
    // A runtime home with a release file and, as its lib/libjli.dylib, the fixture.
    std::string runtime(const std::string &name, const char *fixture) {
        const std::string home = name + "/Contents/Home";
        dir.write(home + "/release", "JAVA_VERSION=\"17.0.9\"\n");
        std::ifstream in(fs::path(BL_OBJECT_FILES) / fixture, std::ios::binary);
        dir.write(home + "/lib/libjli.dylib", std::string(std::istreambuf_iterator<char>(in), {}));
        return dir.str() + "/" + home;
    }
    std::vector<std::string> passLines() const {
        std::vector<std::string> lines;
        for (const std::string &line : fake.logLines)
            if (line.find("Passing over") != std::string::npos ||
                line.find("has a libjli for") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    TempDir dir;
    JavaHomeByArguments fake;
};

TEST_F(RuntimeArchitecture, TellsASliceForTheMachineFromNoneAndFromNoLibrary) {
    const std::string intel = runtime("intel.jdk", "libjli-x86_64.dylib");
    const std::string universal = runtime("universal.jdk", "jli-universal.o");
    const std::string linuxJdk = runtime("linux-jdk", "libjli-x86_64.so");
    dir.write("text.jdk/Contents/Home/lib/libjli.dylib", "not an object file");
    EXPECT_EQ(runtime::missingSlice(fake, intel, kAppleSilicon), "macOS (x86_64)");
    EXPECT_EQ(runtime::missingSlice(fake, intel, kIntelMac), std::nullopt);
    EXPECT_EQ(runtime::missingSlice(fake, universal, kAppleSilicon), std::nullopt);
    EXPECT_EQ(runtime::missingSlice(fake, universal, kIntelMac), std::nullopt);
    EXPECT_EQ(runtime::missingSlice(fake, linuxJdk, kAppleSilicon), "Linux (x86_64)");
    // What cannot be read as an object file is left to the load, which tells why.
    EXPECT_EQ(runtime::missingSlice(fake, dir.str() + "/text.jdk/Contents/Home", kAppleSilicon),
              std::nullopt);
    EXPECT_EQ(runtime::missingSlice(fake, dir.str() + "/none.jdk/Contents/Home", kAppleSilicon),
              std::nullopt);
}

TEST_F(RuntimeArchitecture, AnIntelRuntimeIsPassedOverForAJdkOfTheMachinesArchitecture) {
    const std::string intelJre = runtime("intel.jre", "libjli-x86_64.dylib");
    const std::string intelJdk = runtime("intel.jdk", "libjli-x86_64.dylib");
    const std::string universalJdk = runtime("universal.jdk", "jli-universal.o");
    fake.tools[kPlugInJava] = {"", "java version \"17.0.9\"\n    java.home = " + intelJre + "\n"};
    fake.answers[{"-v", "1.17+"}] = {intelJdk + "\n", ""};
    fake.answers[{"-a", "arm64", "-v", "1.17+"}] = {universalJdk + "\n", ""};

    EXPECT_EQ(runtime::findJavaDylib(fake, "17", false, false, false, false, kAppleSilicon),
              universalJdk);
    EXPECT_EQ(passLines(),
              (std::vector<std::string>{kSearch + "Passing over the JRE at " + intelJre +
                                            ": its libjli is for macOS (x86_64), not arm64",
                                        kSearch + "Passing over the JDK at " + intelJdk +
                                            ": its libjli is for macOS (x86_64), not arm64"}));

    // On an Intel Mac (or under Rosetta) the same JRE is taken at once.
    fake.logLines.clear();
    fake.tasksRun.clear();
    EXPECT_EQ(runtime::findJavaDylib(fake, "17", false, false, false, false, kIntelMac), intelJre);
    EXPECT_TRUE(passLines().empty());
    EXPECT_EQ(fake.tasksRun.size(), 1u) << "the JDK probe does not run";
}

TEST_F(RuntimeArchitecture, WithNothingForTheMachineTheFirstPassedOverIsTried) {
    const std::string intelJdk = runtime("intel.jdk", "libjli-x86_64.dylib");
    fake.answers[{"-v", "1.11+"}] = {intelJdk + "\n", ""};
    // java_home's filter finds the same Intel JDK again, or nothing: either way the
    // Intel JDK is what the launch tries, and its load failure names the architecture.
    for (bool filterFindsIt : {true, false}) {
        SCOPED_TRACE(filterFindsIt ? "the filter answers the same JDK" : "the filter is unable");
        fake.logLines.clear();
        if (filterFindsIt)
            fake.answers[{"-a", "arm64", "-v", "1.11+"}] = {intelJdk + "\n", ""};
        else
            fake.answers.erase({"-a", "arm64", "-v", "1.11+"});
        EXPECT_EQ(runtime::findJavaDylib(fake, "11", false, true, false, false, kAppleSilicon),
                  intelJdk);
        EXPECT_EQ(
            passLines(),
            (std::vector<std::string>{
                kSearch + "Passing over the JDK at " + intelJdk +
                    ": its libjli is for macOS (x86_64), not arm64",
                kSearch + "No matching JRE or JDK has a libjli for arm64; trying " + intelJdk}));
        EXPECT_EQ(fake.logLines.back(),
                  kSearch + "No matching JRE or JDK has a libjli for arm64; trying " + intelJdk);
    }
}

} // namespace
