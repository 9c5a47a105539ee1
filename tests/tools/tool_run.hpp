// Running the built tools and the launcher as child processes, and what they need:
// the build's paths, fixture bundles, the recording libjli's record.
#pragma once

#include "formats/value.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tools_test {

struct BuildPaths {
    static std::string bundleMake();
    static std::string bundleInspect();
    static std::string launcher();
    // Absent when the build has none (no javac, or no recording libjli target).
    static std::optional<std::string> recordingJli();
    static std::optional<std::string> helloJar();
    static std::optional<std::string> securityJar(); // the SecurityCheck class

    static std::optional<std::string> jdkHome();
};

struct ToolRun {
    int exitStatus = -1; // -1 when a signal ended the child
    std::string standardOutput;
    std::string standardError;
    std::string describe() const;
};

// Variables set over the test's own environment, or removed when absent.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The child sees a home of its own (no user defaults of the machine's user) and
// nothing that would change how the JVM or the alert behaves.
Environment isolatedEnvironment(const std::filesystem::path &home);

// The names of a folder's entries, sorted.
std::vector<std::string> sortedNames(const std::filesystem::path &folder);

// Runs argv[0] with the arguments, in `directory` when given; kills it at the deadline
// (two minutes unless a test that guards against a hang gives a shorter one), and then
// the exit status is -1.
ToolRun run(const std::vector<std::string> &argv, const Environment &environment = {},
            const std::optional<std::string> &directory = std::nullopt,
            std::chrono::milliseconds deadline = std::chrono::minutes(2));

// A bundle <parent>/<name>.app holding a copy of the launcher as Contents/MacOS/<name>.
class FixtureBundle {
  public:
    FixtureBundle(const std::filesystem::path &parent, const std::string &name);

    const std::filesystem::path &path() const { return path_; }
    std::string executable() const;

    void writeInfo(const formats::Dictionary &info) const;
    // Contents/Resources/en.lproj/Localizable.strings
    void writeStrings(const std::string &text) const;
    std::filesystem::path writeFile(const std::string &relative, const std::string &bytes) const;
    // The recording libjli as Contents/PlugIns/<runtime>/Contents/Home/lib/jli/libjli.dylib.
    void installRecordingRuntime(const std::string &runtime) const;

  private:
    std::filesystem::path path_;
    std::string name_;
};

// The argument vectors the recording libjli received, one per call.
std::vector<std::vector<std::string>> recordedArgumentVectors(const std::filesystem::path &file);

// The texts of the launcher's debug dump: "Arg N: '...'" lines, in order.
std::vector<std::string> debugArgumentLines(const std::string &standardError);

// Writes the Java preferences node of the user's default-option overrides, as
// java.util.prefs does, under <home>/.java/.userPrefs/<identifier path>/JVMOptions.
void writeDefaultOptionOverrides(const std::filesystem::path &home, const std::string &identifier,
                                 const std::vector<std::pair<std::string, std::string>> &entries);

std::string readFile(const std::filesystem::path &path);

} // namespace tools_test
