// The end-to-end harness: fixture bundles in temporary folders around a copy of the
// built launcher, run as a child process, with what it wrote parsed back.
#pragma once

#include "formats/plist_writer.hpp"
#include "formats/value.hpp"
#include "support/temp_dir.hpp"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// Paths of the build tree, handed in by the build.
struct BuildPaths {
    static std::string launcher();     // the bundle-launcher executable
    static std::string recordingJli(); // librecording_jli.so
    static std::string noJliEntry();   // a real shared library without JLI_Launch
    // The compiled Java fixtures; absent when the build found no javac.
    static std::optional<std::string> javaClasses();
    // The home of the JDK whose javac compiled them (the real path).
    static std::optional<std::string> jdkHome();
    // The report program packed as a jar whose manifest names LaunchReport as its
    // Main-Class; absent when the build found no jar tool.
    static std::optional<std::string> launchReportJar();
};

// Property-list bytes for a value, as Info.plist or a strings file holds them.
using formats::PlistFormat;
using formats::writePropertyList;

// Where the runtime's library sits inside the runtime's Contents/Home.
enum class JliLayout {
    JreLibJli, // jre/lib/jli/libjli.dylib (Java 8)
    LibJli,    // lib/jli/libjli.dylib (Java 9 to 11)
    Lib,       // lib/libjli.dylib only (Java 12 and later)
};

// Makes a mirror of a JDK home at `home`: a real folder of links to the JDK's entries,
// with lib/ a real folder of links too and the library `layout` names linking to the
// JDK's real lib/libjli.so. The runtime finds its home from the library's real path,
// so a launch through the mirror runs the real JDK.
void mirrorJdkHome(const std::string &jdkHome, const std::filesystem::path &home, JliLayout layout);

// One NSLog line on standard error, with its prefix parsed off. A message that spans
// lines (one that begins with line breaks, say) is one entry.
struct LogLine {
    std::string processName;
    long pid = 0;
    std::string message; // after "YYYY-MM-DD HH:MM:SS.mmm name[pid:tid] "
};

// One call of the recording libjli's JLI_Launch. Null entries are absent.
struct JliCall {
    std::vector<std::optional<std::string>> argv;
    int argc = 0;
    int jargc = 0;
    std::vector<std::optional<std::string>> jargv;
    int appclassc = 0;
    std::vector<std::optional<std::string>> appclassv;
    std::optional<std::string> fullversion, dotversion, pname, lname;
    int javaargs = -1, cpwildcard = -1, javaw = -1, ergo = -1;
    std::optional<std::string> cwd;
    std::optional<int> launchCount;
    std::map<std::string, std::optional<std::string>> environment;

    // The argument vector as texts (a null entry reads as "(null)").
    std::vector<std::string> arguments() const;
};

std::vector<JliCall> parseRecording(const std::string &text);

// What the Java fixture program printed.
struct JavaReport {
    std::vector<std::string> arguments;
    std::map<std::string, std::optional<std::string>> properties;
    std::optional<std::string> cwd;
    std::map<std::string, std::optional<std::string>> environment;
    // With LAUNCH_REPORT_ALL_ENV: every variable name, those a child process receives,
    // and what each open descriptor refers to.
    std::vector<std::string> environmentNames, childEnvironmentNames, openFiles;
};

JavaReport parseJavaReport(const std::string &text);

struct RunOptions {
    // Program arguments after argv[0]; any bytes.
    std::vector<std::string> arguments;
    // argv[0]; the path executed when absent.
    std::optional<std::string> argv0;
    // The path executed (a link to the launcher, say); the executable's path when
    // absent.
    std::optional<std::string> program;
    // Variables set (or, when absent, removed) over the harness's base environment.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // The directory the child starts in; the bundle's parent folder when absent.
    std::optional<std::string> directory;
    // A command that runs the launcher (found on PATH), for a launch inside `unshare`,
    // say: the executable's path and the program arguments follow it.
    std::vector<std::string> wrapper;
    // The child is killed when it has not ended by then.
    std::chrono::seconds timeout{180};
};

// The options for a launch on a real JVM: in a sanitizer build the leak check at exit
// cannot run beside the JVM's threads (its tracer dies on the JVM's signals), so it is
// off for such a run; every other check of the sanitizers stays.
RunOptions withoutLeakCheck(RunOptions options);

struct RunResult {
    int exitStatus = -1; // -1 when the child ended by a signal or was killed
    int signal = 0;
    bool timedOut = false;
    std::string standardOutput;
    std::string standardError;
    std::vector<LogLine> log;
    std::vector<JliCall> calls; // the recording libjli's record

    std::vector<std::string> messages() const;
    bool logged(const std::string &message) const;
    std::size_t countLogged(const std::string &message) const;
    // The reason of the critical alert, when one was shown.
    std::optional<std::string> alert() const;
    // Everything, for a failure message.
    std::string describe() const;
};

// Runs a program other than the launcher (found on PATH when argv[0] holds no "/") to
// its end, in `directory`, with the harness's base environment and `environment` set
// over it. Only the outputs, the exit status and the log lines are filled in.
RunResult runProgram(const std::vector<std::string> &argv,
                     const std::vector<std::pair<std::string, std::string>> &environment,
                     const std::string &directory,
                     std::chrono::seconds timeout = std::chrono::seconds{180});

enum class RuntimeFiles { Linked, Copied };

// The nearest folder above `path` that users other than its owner cannot enter, if
// there is one: another user cannot reach `path` through it.
std::optional<std::filesystem::path> folderOthersCannotEnter(const std::filesystem::path &path);

class Bundle {
  public:
    // A bundle <temp>/<name>.app holding a copy of the launcher as
    // Contents/MacOS/<name>. The child's home is a fresh folder beside it.
    explicit Bundle(const std::string &name = "Viewer");

    const std::filesystem::path &path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path executable() const;
    std::filesystem::path home() const { return home_; }
    const testing_support::TempDir &temp() const { return temp_; }
    std::filesystem::path recordingFile() const { return temp_.path() / "jli-record.txt"; }

    void writeInfoPlist(const formats::Dictionary &info, PlistFormat format = PlistFormat::Xml);
    void writeInfoPlistBytes(const std::string &bytes);
    // Contents/Resources/<language>.lproj/Localizable.strings, as bytes.
    void writeStrings(const std::string &language, const std::string &bytes);
    std::filesystem::path writeFile(const std::string &relative, const std::string &bytes);

    // The recording libjli as Contents/PlugIns/<runtime>/Contents/Home/<layout>: a link
    // to the build's, or with RuntimeFiles::Copied a copy of it, for a launch as another
    // user, who may not reach the build folder (a checkout in a home folder others
    // cannot enter).
    void installRecordingRuntime(const std::string &runtime, JliLayout layout = JliLayout::LibJli,
                                 RuntimeFiles files = RuntimeFiles::Linked);
    // A mirror of the build's JDK as Contents/PlugIns/<runtime>/Contents/Home.
    void installJdkRuntime(const std::string &runtime, JliLayout layout = JliLayout::LibJli);
    // The Java fixture classes in Contents/Java/Classes.
    void installJavaFixture();

    RunResult run(const RunOptions &options = {}) const;

  private:
    testing_support::TempDir temp_;
    std::filesystem::path path_;
    std::filesystem::path home_;
    std::string name_;
};

// An Info.plist dictionary from key-value pairs.
formats::Dictionary plist(std::initializer_list<std::pair<std::string, formats::Value>> entries);
formats::Array texts(std::initializer_list<std::string> entries);

// The launch-context property names, in the order the launcher appends them.
const std::vector<std::string> &launchContextPropertyNames();

} // namespace e2e
