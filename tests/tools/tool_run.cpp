#include "tool_run.hpp"

#include "formats/plist_writer.hpp"
#include "support/decoding.hpp"
#include "support/isolated_run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tools_test {

namespace {

std::optional<std::string> optionalPath(const char *path) {
    if (!path || !*path || !fs::exists(path))
        return std::nullopt;
    return std::string(path);
}

std::vector<std::string> mergedEnvironment(const Environment &changes) {
    std::map<std::string, std::string> variables;
    std::vector<std::string> order;
    for (char **entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::size_t equals = text.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = text.substr(0, equals);
        if (!variables.contains(name))
            order.push_back(name);
        variables[name] = text.substr(equals + 1);
    }
    for (const auto &[name, value] : changes) {
        if (!value) {
            variables.erase(name);
            continue;
        }
        if (!variables.contains(name))
            order.push_back(name);
        variables[name] = *value;
    }
    std::vector<std::string> merged;
    for (const std::string &name : order)
        if (variables.contains(name))
            merged.push_back(name + "=" + variables[name]);
    return merged;
}

std::string xmlAttribute(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string BuildPaths::bundleMake() {
    return BL_TOOLS_BUNDLE_MAKE;
}
std::string BuildPaths::bundleInspect() {
    return BL_TOOLS_BUNDLE_INSPECT;
}
std::string BuildPaths::launcher() {
    return BL_TOOLS_LAUNCHER;
}
std::optional<std::string> BuildPaths::recordingJli() {
    return optionalPath(BL_TOOLS_RECORDING_JLI);
}
std::optional<std::string> BuildPaths::helloJar() {
    return optionalPath(BL_TOOLS_HELLO_JAR);
}
std::optional<std::string> BuildPaths::securityJar() {
    return optionalPath(BL_TOOLS_SECURITY_JAR);
}
std::optional<std::string> BuildPaths::jdkHome() {
    std::string home = BL_TOOLS_JDK_HOME;
    if (home.empty() || !fs::exists(fs::path(home) / "lib/libjli.so"))
        return std::nullopt;
    return home;
}

std::string ToolRun::describe() const {
    return "exit status " + std::to_string(exitStatus) + "\n--- standard output:\n" +
           standardOutput + "\n--- standard error:\n" + standardError;
}

ToolRun run(const std::vector<std::string> &argv, const Environment &environment,
            const std::optional<std::string> &directory, std::chrono::milliseconds deadline) {
    sys::ChildResult outcome = testing_support::runIsolated(
        argv.at(0), argv, mergedEnvironment(environment), directory, deadline);
    return {outcome.exitStatus.value_or(-1), std::move(outcome.standardOutput),
            std::move(outcome.standardError)};
}

FixtureBundle::FixtureBundle(const fs::path &parent, const std::string &name)
    : path_(parent / (name + ".app")), name_(name) {
    fs::create_directories(path_ / "Contents/MacOS");
    fs::copy_file(BuildPaths::launcher(), executable());
}

std::string FixtureBundle::executable() const {
    return (path_ / "Contents/MacOS" / name_).string();
}

void FixtureBundle::writeInfo(const formats::Dictionary &info) const {
    writeFile("Contents/Info.plist", formats::writePropertyList(info, formats::PlistFormat::Xml));
}

void FixtureBundle::writeStrings(const std::string &text) const {
    writeFile("Contents/Resources/en.lproj/Localizable.strings", text);
}

fs::path FixtureBundle::writeFile(const std::string &relative, const std::string &bytes) const {
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

void FixtureBundle::installRecordingRuntime(const std::string &runtime) const {
    fs::path jli = path_ / "Contents/PlugIns" / runtime / "Contents/Home/lib/jli";
    fs::create_directories(jli);
    fs::copy_file(*BuildPaths::recordingJli(), jli / "libjli.dylib");
}

std::vector<std::vector<std::string>> recordedArgumentVectors(const fs::path &file) {
    std::vector<std::vector<std::string>> calls;
    std::istringstream lines(readFile(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("call="))
            calls.emplace_back();
        else if (line.starts_with("argv=") && !calls.empty())
            calls.back().push_back(testing_support::percentDecode(line.substr(5)));
        else if (line == "argv" && !calls.empty())
            calls.back().push_back("(null)");
    }
    return calls;
}

std::vector<std::string> debugArgumentLines(const std::string &standardError) {
    const std::string marker = "int launch(char *, int, char **) Arg ";
    std::vector<std::string> texts;
    std::istringstream lines(standardError);
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        std::size_t open = line.find(": '", at + marker.size());
        if (open == std::string::npos || line.back() != '\'')
            continue;
        texts.push_back(line.substr(open + 3, line.size() - open - 4));
    }
    return texts;
}

void writeDefaultOptionOverrides(const fs::path &home, const std::string &identifier,
                                 const std::vector<std::pair<std::string, std::string>> &entries) {
    fs::path node = home / ".java/.userPrefs";
    std::istringstream components(identifier);
    for (std::string component; std::getline(components, component, '.');)
        node /= component;
    node /= "JVMOptions";
    fs::create_directories(node);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                      "<!DOCTYPE map SYSTEM \"http://java.sun.com/dtd/preferences.dtd\">\n"
                      "<map MAP_XML_VERSION=\"1.0\">\n";
    for (const auto &[key, value] : entries)
        xml +=
            "  <entry key=\"" + xmlAttribute(key) + "\" value=\"" + xmlAttribute(value) + "\"/>\n";
    xml += "</map>\n";
    std::ofstream(node / "prefs.xml", std::ios::binary) << xml;
}

std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Environment isolatedEnvironment(const fs::path &home) {
    return {{"HOME", home.string()},
            {"LD_LIBRARY_PATH", std::nullopt},
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"JAVA_TOOL_OPTIONS", std::nullopt},
            {"JDK_JAVA_OPTIONS", std::nullopt},
            {"_JAVA_OPTIONS", std::nullopt}};
}

std::vector<std::string> sortedNames(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tools_test
