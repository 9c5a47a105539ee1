#include "harness.hpp"

#include "support/decoding.hpp"
#include "support/isolated_run.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {

// ---------------------------------------------------------------- build paths

std::string BuildPaths::launcher() {
    return BL_E2E_LAUNCHER;
}
std::string BuildPaths::recordingJli() {
    return BL_E2E_RECORDING_JLI;
}
std::string BuildPaths::noJliEntry() {
    return BL_E2E_NO_JLI_ENTRY;
}

std::optional<std::string> BuildPaths::javaClasses() {
    std::string classes = BL_E2E_JAVA_CLASSES;
    if (classes.empty())
        return std::nullopt;
    return classes;
}

std::optional<std::string> BuildPaths::jdkHome() {
    std::string home = BL_E2E_JDK_HOME;
    if (home.empty() || !fs::exists(fs::path(home) / "lib" / "libjli.so"))
        return std::nullopt;
    return home;
}

std::optional<std::string> BuildPaths::launchReportJar() {
    std::string jar = BL_E2E_REPORT_JAR;
    if (jar.empty() || !fs::exists(jar))
        return std::nullopt;
    return jar;
}

// ---------------------------------------------------------------- property lists

formats::Dictionary plist(std::initializer_list<std::pair<std::string, formats::Value>> entries) {
    formats::Dictionary dict;
    for (const auto &[key, value] : entries)
        dict.set(key, value);
    return dict;
}

formats::Array texts(std::initializer_list<std::string> entries) {
    formats::Array array;
    for (const auto &entry : entries)
        array.emplace_back(entry);
    return array;
}

const std::vector<std::string> &launchContextPropertyNames() {
    static const std::vector<std::string> names = {
        "LibraryDirectory",
        "DocumentsDirectory",
        "ApplicationSupportDirectory",
        "CachesDirectory",
        "ApplicationDirectory",
        "AutosavedInformationDirectory",
        "DesktopDirectory",
        "DownloadsDirectory",
        "MoviesDirectory",
        "MusicDirectory",
        "PicturesDirectory",
        "SharedPublicDirectory",
        "SystemLibraryDirectory",
        "SystemApplicationSupportDirectory",
        "SystemCachesDirectory",
        "SystemApplicationDirectory",
        "SystemUserDirectory",
        "UserHome",
        "SandboxEnabled",
        "LaunchModifierFlags",
        "LaunchModifierFlagCapsLock",
        "LaunchModifierFlagShift",
        "LaunchModifierFlagControl",
        "LaunchModifierFlagOption",
        "LaunchModifierFlagCommand",
        "LaunchModifierFlagNumericPad",
        "LaunchModifierFlagHelp",
        "LaunchModifierFlagFunction",
    };
    return names;
}

// ---------------------------------------------------------------- runtimes

namespace {

fs::path libraryPathIn(const fs::path &home, JliLayout layout) {
    switch (layout) {
    case JliLayout::JreLibJli:
        return home / "jre/lib/jli/libjli.dylib";
    case JliLayout::LibJli:
        return home / "lib/jli/libjli.dylib";
    case JliLayout::Lib:
        return home / "lib/libjli.dylib";
    }
    throw std::logic_error("unknown layout");
}

} // namespace

void mirrorJdkHome(const std::string &jdkHome, const fs::path &home, JliLayout layout) {
    if (layout == JliLayout::JreLibJli) {
        // A Java 8 style JDK: the runtime proper is the jre folder inside the home.
        mirrorJdkHome(jdkHome, home, JliLayout::LibJli);
        fs::remove(home / "lib/jli/libjli.dylib");
        fs::remove(home / "lib/jli");
        mirrorJdkHome(jdkHome, home / "jre", JliLayout::LibJli);
        return;
    }
    fs::create_directories(home / "lib");
    for (const auto &entry : fs::directory_iterator(jdkHome)) {
        if (entry.path().filename() != "lib")
            fs::create_symlink(entry.path(), home / entry.path().filename());
    }
    for (const auto &entry : fs::directory_iterator(fs::path(jdkHome) / "lib"))
        fs::create_symlink(entry.path(), home / "lib" / entry.path().filename());
    fs::path library = libraryPathIn(home, layout);
    if (layout == JliLayout::Lib)
        fs::remove(library); // never present in a JDK, but keep the link ours
    fs::create_directories(library.parent_path());
    fs::create_symlink(fs::canonical(fs::path(jdkHome) / "lib/libjli.so"), library);
}

// ---------------------------------------------------------------- records

namespace {

std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

} // namespace

std::vector<std::string> JliCall::arguments() const {
    std::vector<std::string> out;
    for (const auto &entry : argv)
        out.push_back(entry.value_or("(null)"));
    return out;
}

std::vector<JliCall> parseRecording(const std::string &text) {
    std::vector<JliCall> calls;
    JliCall current;
    bool open = false;
    for (const std::string &line : splitLines(text)) {
        std::size_t equals = line.find('=');
        std::string name = line.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos)
            value = testing_support::percentDecode(line.substr(equals + 1));
        auto number = [&] { return std::stoi(value.value()); };
        if (name == "call") {
            current = JliCall{};
            open = true;
        } else if (name == "end") {
            if (open)
                calls.push_back(current);
            open = false;
        } else if (name == "argc") {
            current.argc = number();
        } else if (name == "argv") {
            current.argv.push_back(value);
        } else if (name == "jargc") {
            current.jargc = number();
        } else if (name == "jargv") {
            current.jargv.push_back(value);
        } else if (name == "appclassc") {
            current.appclassc = number();
        } else if (name == "appclassv") {
            current.appclassv.push_back(value);
        } else if (name == "fullversion") {
            current.fullversion = value;
        } else if (name == "dotversion") {
            current.dotversion = value;
        } else if (name == "pname") {
            current.pname = value;
        } else if (name == "lname") {
            current.lname = value;
        } else if (name == "javaargs") {
            current.javaargs = number();
        } else if (name == "cpwildcard") {
            current.cpwildcard = number();
        } else if (name == "javaw") {
            current.javaw = number();
        } else if (name == "ergo") {
            current.ergo = number();
        } else if (name == "cwd") {
            current.cwd = value;
        } else if (name == "launchCount") {
            current.launchCount = number();
        } else if (name.rfind("env.", 0) == 0) {
            current.environment[name.substr(4)] = value;
        }
    }
    return calls;
}

JavaReport parseJavaReport(const std::string &text) {
    JavaReport report;
    for (const std::string &line : splitLines(text)) {
        std::istringstream words(line);
        std::string kind, first, second;
        words >> kind >> first >> second;
        if (kind == "arg") {
            report.arguments.push_back(testing_support::hexDecode(first));
        } else if (kind == "envname") {
            report.environmentNames.push_back(testing_support::hexDecode(first));
        } else if (kind == "childenvname") {
            report.childEnvironmentNames.push_back(testing_support::hexDecode(first));
        } else if (kind == "fd") {
            report.openFiles.push_back(testing_support::hexDecode(first));
        } else if (kind == "cwd") {
            report.cwd = testing_support::hexDecode(first);
        } else if (kind == "property" || kind == "env") {
            std::optional<std::string> value;
            if (!second.empty())
                value = testing_support::hexDecode(second);
            (kind == "env" ? report.environment : report.properties)[first] = value;
        }
    }
    return report;
}

// ---------------------------------------------------------------- results

std::vector<std::string> RunResult::messages() const {
    std::vector<std::string> out;
    for (const auto &line : log)
        out.push_back(line.message);
    return out;
}

bool RunResult::logged(const std::string &message) const {
    return countLogged(message) > 0;
}

std::size_t RunResult::countLogged(const std::string &message) const {
    return static_cast<std::size_t>(std::count_if(
        log.begin(), log.end(), [&](const LogLine &line) { return line.message == message; }));
}

std::optional<std::string> RunResult::alert() const {
    const std::string prefix = "Critical alert: ";
    for (const auto &line : log) {
        if (line.message.rfind(prefix, 0) == 0)
            return line.message.substr(prefix.size());
    }
    return std::nullopt;
}

std::string RunResult::describe() const {
    std::ostringstream out;
    out << "exit status " << exitStatus;
    if (signal)
        out << ", signal " << signal;
    if (timedOut)
        out << ", timed out";
    out << "\n--- standard error:\n" << standardError;
    out << "--- standard output:\n" << standardOutput.substr(0, 4000);
    out << "--- " << calls.size() << " recorded JLI_Launch call(s)\n";
    return out.str();
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits from `at` on (at least one), with `at` moved behind them.
std::optional<std::string> digitsAt(const std::string &text, std::size_t &at) {
    std::size_t start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    if (at == start)
        return std::nullopt;
    return text.substr(start, at - start);
}

// "YYYY-MM-DD HH:MM:SS.mmm name[pid:tid] message" (one space before the message,
// which may be missing): the name runs up to the first "[digits:digits]". A line
// with a carriage return in it is no such line. (Parsed by hand: std::regex trips a
// false -Wmaybe-uninitialized of GCC 12 in the sanitizer build.)
std::optional<LogLine> parseLogPrefix(const std::string &line) {
    const std::string shape = "dddd-dd-dd dd:dd:dd.ddd ";
    if (line.size() < shape.size() || line.find('\r') != std::string::npos)
        return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !isDigit(line[i]) : line[i] != shape[i])
            return std::nullopt;
    for (std::size_t open = line.find('[', shape.size()); open != std::string::npos;
         open = line.find('[', open + 1)) {
        std::size_t at = open + 1;
        auto pid = digitsAt(line, at);
        if (!pid || at >= line.size() || line[at] != ':')
            continue;
        ++at;
        if (!digitsAt(line, at) || at >= line.size() || line[at] != ']')
            continue;
        ++at;
        if (at < line.size() && line[at] == ' ')
            ++at;
        return LogLine{line.substr(shape.size(), open - shape.size()), std::stol(*pid),
                       line.substr(at)};
    }
    return std::nullopt;
}

std::vector<LogLine> parseLog(const std::string &standardError) {
    std::vector<LogLine> log;
    for (const std::string &line : splitLines(standardError)) {
        if (auto parsed = parseLogPrefix(line)) {
            log.push_back(std::move(*parsed));
        } else if (!log.empty()) {
            // A message that holds line breaks goes on in the following lines.
            log.back().message += "\n" + line;
        }
    }
    return log;
}

// Starts the child with exactly `env` as its environment (`program`, found on PATH when
// it holds no "/", with `argv`), collects both outputs in full and waits for it.
RunResult runProcess(const std::string &program, const std::vector<std::string> &argv,
                     const std::vector<std::string> &env, const std::string &directory,
                     std::chrono::seconds timeout) {
    sys::ChildResult outcome = testing_support::runIsolated(program, argv, env, directory, timeout);
    RunResult result;
    result.exitStatus = outcome.exitStatus.value_or(-1);
    result.signal = outcome.signal.value_or(0);
    result.timedOut = outcome.deadlinePassed;
    result.standardOutput = std::move(outcome.standardOutput);
    result.standardError = std::move(outcome.standardError);
    result.log = parseLog(result.standardError);
    return result;
}

bool inheritedVariableKept(const std::string &name) {
    // What would make a run depend on the machine or the caller's session: a display
    // (the alert would open a dialog), loader and JVM settings, locale, XDG folders,
    // and the marks of the launcher and the recording library.
    static const char *const dropped[] = {
        "DISPLAY",       "WAYLAND_DISPLAY",   "LD_LIBRARY_PATH",
        "LD_PRELOAD",    "JAVA_TOOL_OPTIONS", "JDK_JAVA_OPTIONS",
        "_JAVA_OPTIONS", "JAVA_HOME",         "CLASSPATH",
        "LANG",          "LANGUAGE",          "HOME",
        "TMPDIR",
    };
    for (const char *d : dropped)
        if (name == d)
            return false;
    for (const char *prefix : {"LC_", "XDG_", "RECORDING_JLI_", "BUNDLE_LAUNCHER_"})
        if (name.rfind(prefix, 0) == 0)
            return false;
    return true;
}

} // namespace

RunResult runProgram(const std::vector<std::string> &argv,
                     const std::vector<std::pair<std::string, std::string>> &environment,
                     const std::string &directory, std::chrono::seconds timeout) {
    if (argv.empty())
        throw std::invalid_argument("runProgram needs a program to run");
    std::vector<std::pair<std::string, std::string>> variables;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        std::size_t equals = entry.find('=');
        if (equals != std::string::npos && inheritedVariableKept(entry.substr(0, equals)))
            variables.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
    }
    // Not a structured binding: clang 14 cannot capture one in a lambda.
    for (const auto &change : environment) {
        const std::string &name = change.first;
        const std::string &value = change.second;
        auto it = std::find_if(variables.begin(), variables.end(),
                               [&](const auto &v) { return v.first == name; });
        if (it != variables.end())
            it->second = value;
        else
            variables.emplace_back(name, value);
    }
    std::vector<std::string> env;
    for (const auto &[name, value] : variables)
        env.push_back(name + "=" + value);
    return runProcess(argv.front(), argv, env, directory, timeout);
}

// ---------------------------------------------------------------- bundles

Bundle::Bundle(const std::string &name) : name_(name) {
    path_ = temp_.path() / (name + ".app");
    home_ = temp_.path() / "home";
    fs::create_directories(path_ / "Contents/MacOS");
    fs::create_directories(path_ / "Contents/Java");
    fs::create_directories(home_);
    fs::copy_file(BuildPaths::launcher(), executable());
}

fs::path Bundle::executable() const {
    return path_ / "Contents/MacOS" / name_;
}

void Bundle::writeInfoPlist(const formats::Dictionary &info, PlistFormat format) {
    writeInfoPlistBytes(formats::writePropertyList(formats::Value(info), format));
}

void Bundle::writeInfoPlistBytes(const std::string &bytes) {
    writeFile("Contents/Info.plist", bytes);
}

void Bundle::writeStrings(const std::string &language, const std::string &bytes) {
    writeFile("Contents/Resources/" + language + ".lproj/Localizable.strings", bytes);
}

fs::path Bundle::writeFile(const std::string &relative, const std::string &bytes) {
    fs::path relativePath = fs::path(path_.filename()) / relative;
    return temp_.write(relativePath.string(), bytes);
}

void Bundle::installRecordingRuntime(const std::string &runtime, JliLayout layout,
                                     RuntimeFiles files) {
    fs::path library =
        libraryPathIn(path_ / "Contents/PlugIns" / runtime / "Contents/Home", layout);
    fs::create_directories(library.parent_path());
    if (files == RuntimeFiles::Copied)
        fs::copy_file(BuildPaths::recordingJli(), library);
    else
        fs::create_symlink(BuildPaths::recordingJli(), library);
}

std::optional<fs::path> folderOthersCannotEnter(const fs::path &path) {
    for (fs::path folder = fs::absolute(path).parent_path(); folder != folder.parent_path();
         folder = folder.parent_path())
        if ((fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none)
            return folder;
    return std::nullopt;
}

void Bundle::installJdkRuntime(const std::string &runtime, JliLayout layout) {
    auto jdk = BuildPaths::jdkHome();
    if (!jdk)
        throw std::runtime_error("no JDK was found by the build");
    mirrorJdkHome(*jdk, path_ / "Contents/PlugIns" / runtime / "Contents/Home", layout);
}

void Bundle::installJavaFixture() {
    auto classes = BuildPaths::javaClasses();
    if (!classes)
        throw std::runtime_error("the Java fixtures were not compiled (no javac)");
    fs::path target = path_ / "Contents/Java/Classes";
    fs::create_directories(target);
    for (const auto &entry : fs::directory_iterator(*classes))
        if (entry.path().extension() == ".class")
            fs::copy_file(entry.path(), target / entry.path().filename());
}

RunOptions withoutLeakCheck(RunOptions options) {
    const char *asan = std::getenv("ASAN_OPTIONS");
    options.environment.emplace_back("ASAN_OPTIONS",
                                     std::string(asan && *asan ? asan + std::string(":") : "") +
                                         "detect_leaks=0");
    return options;
}

RunResult Bundle::run(const RunOptions &options) const {
    fs::remove(recordingFile());

    std::vector<std::pair<std::string, std::optional<std::string>>> variables;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        std::size_t equals = entry.find('=');
        if (equals == std::string::npos || !inheritedVariableKept(entry.substr(0, equals)))
            continue;
        variables.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
    }
    auto set = [&](const std::string &name, std::optional<std::string> value) {
        auto it = std::find_if(variables.begin(), variables.end(),
                               [&](const auto &v) { return v.first == name; });
        if (it != variables.end())
            it->second = std::move(value);
        else
            variables.emplace_back(name, std::move(value));
    };
    set("HOME", home_.string());
    set("LC_ALL", "C.UTF-8");
    set("RECORDING_JLI_OUT", recordingFile().string());
    for (const auto &[name, value] : options.environment)
        set(name, value);
    std::vector<std::string> env;
    for (const auto &[name, value] : variables)
        if (value)
            env.push_back(name + "=" + *value);

    std::string program = options.program.value_or(executable().string());
    std::vector<std::string> argv;
    if (options.wrapper.empty()) {
        argv.push_back(options.argv0.value_or(program));
    } else {
        argv = options.wrapper;
        argv.push_back(program);
        program = argv.front();
    }
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());

    RunResult result =
        runProcess(program, argv, env, options.directory.value_or(temp_.str()), options.timeout);
    result.calls = parseRecording(testing_support::readFile(recordingFile()));
    return result;
}

} // namespace e2e
