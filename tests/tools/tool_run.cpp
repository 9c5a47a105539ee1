#include "tool_run.hpp"

#include "platform/posix/plist_writer.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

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
        if (!variables.count(name))
            order.push_back(name);
        variables[name] = text.substr(equals + 1);
    }
    for (const auto &[name, value] : changes) {
        if (!value) {
            variables.erase(name);
            continue;
        }
        if (!variables.count(name))
            order.push_back(name);
        variables[name] = *value;
    }
    std::vector<std::string> merged;
    for (const std::string &name : order)
        if (variables.count(name))
            merged.push_back(name + "=" + variables[name]);
    return merged;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string percentDecoded(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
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
            const std::optional<std::string> &directory) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (directory)
        posix_spawn_file_actions_addchdir_np(&actions, directory->c_str());

    std::vector<std::string> variables = mergedEnvironment(environment);
    std::vector<char *> envp, args;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (std::string &arg : argvCopy)
        args.push_back(arg.data());
    args.push_back(nullptr);

    pid_t pid = 0;
    int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }

    ToolRun result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *sinks[2] = {&result.standardOutput, &result.standardError};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            ssize_t count = ::read(fds[k].fd, buffer, sizeof buffer);
            if (count > 0) {
                sinks[k]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    for (pollfd &fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

FixtureBundle::FixtureBundle(const fs::path &parent, const std::string &name)
    : path_(parent / (name + ".app")), name_(name) {
    fs::create_directories(path_ / "Contents/MacOS");
    fs::copy_file(BuildPaths::launcher(), executable());
}

std::string FixtureBundle::executable() const {
    return (path_ / "Contents/MacOS" / name_).string();
}

void FixtureBundle::writeInfo(const platform::Dictionary &info) const {
    writeFile("Contents/Info.plist",
              platform::posix::writePropertyList(info, platform::posix::PlistFormat::Xml));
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
            calls.back().push_back(percentDecoded(line.substr(5)));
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

} // namespace tools_test
