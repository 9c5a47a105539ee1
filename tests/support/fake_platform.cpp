#include "support/fake_platform.hpp"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace testing_support {

std::vector<std::string> FakePlatform::linesContaining(const std::string &text) const {
    std::vector<std::string> found;
    for (const auto &line : logLines)
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

std::string FakePlatform::localizedString(const std::string &key) {
    auto it = strings.find(key);
    return it == strings.end() ? key : it->second;
}

std::optional<formats::Dictionary>
FakePlatform::userDefaultsDictionary(const std::string &key,
                                     const std::vector<std::string> &jvmOptions) {
    ++userDefaultsReads;
    userDefaultsJvmOptions = jvmOptions;
    auto it = userDefaults.find(key);
    if (it == userDefaults.end())
        return std::nullopt;
    return it->second;
}

platform::FileKind FakePlatform::fileKind(const std::string &path) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        return platform::FileKind::Missing;
    return std::filesystem::is_directory(status) ? platform::FileKind::Directory
                                                 : platform::FileKind::File;
}

std::optional<std::vector<std::string>> FakePlatform::directoryContents(const std::string &path) {
    std::error_code error;
    std::filesystem::directory_iterator it(path, error);
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    return names;
}

bool FakePlatform::removeFile(const std::string &path) {
    return ::unlink(path.c_str()) == 0;
}

std::optional<std::string> FakePlatform::copyFile(const std::string &from, const std::string &to) {
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return "The file " + from + " couldn't be opened.";
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0)
        return "The file " + to + " couldn't be created.";
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!ok)
        return "The file " + to + " couldn't be written.";
    return std::nullopt;
}

std::optional<std::string> FakePlatform::createUniqueFile(const std::string &pathTemplate,
                                                          int suffixLength) {
    std::string buffer = pathTemplate;
    int fd = ::mkstemps(buffer.data(), suffixLength);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return buffer;
}

std::vector<std::string> FakePlatform::searchPathForDirectories(platform::StandardFolder folder,
                                                                platform::FolderDomain domains) {
    auto it = folders.find({folder, domains});
    return it == folders.end() ? std::vector<std::string>{} : it->second;
}

std::string FakePlatform::standardizePath(const std::string &path) {
    std::string expanded = path;
    if (!expanded.empty() && expanded[0] == '~' && (expanded.size() == 1 || expanded[1] == '/'))
        expanded = home + expanded.substr(1);
    std::string normal = std::filesystem::path(expanded).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

bool FakePlatform::changeDirectory(const std::string &path) {
    changedDirectories.push_back(path);
    return fileKind(path) == platform::FileKind::Directory;
}

bool FakePlatform::setEnvironment(const std::string &name, const std::string &value) {
    setenvCalls.emplace_back(name, value);
    for (auto &entry : env) {
        if (entry.first == name) {
            entry.second = value;
            return true;
        }
    }
    env.emplace_back(name, value);
    return true;
}

void FakePlatform::unsetEnvironment(const std::string &name) {
    std::erase_if(env, [&](const auto &entry) { return entry.first == name; });
}

platform::TaskOutput FakePlatform::runTask(const std::string &path,
                                           const std::vector<std::string> &args) {
    tasksRun.emplace_back(path, args);
    auto it = tools.find(path);
    if (it == tools.end())
        throw std::runtime_error("launch path not accessible: " + path);
    return it->second;
}

bool FakePlatform::runAppleScript(const std::string &source) {
    if (!inMainThreadWork_)
        calledOffMainThread.push_back("runAppleScript");
    appleScriptsRun.push_back(source);
    return appleScriptResult;
}

void FakePlatform::showCriticalAlert(const std::string &message) {
    if (!inMainThreadWork_)
        calledOffMainThread.push_back("showCriticalAlert");
    alerts.push_back(message);
}

void FakePlatform::runOnMainThread(const std::function<void()> &work) {
    ++mainThreadRuns;
    const bool outer = inMainThreadWork_;
    inMainThreadWork_ = true;
    try {
        work();
    } catch (...) {
        inMainThreadWork_ = outer;
        throw;
    }
    inMainThreadWork_ = outer;
}

void *FakePlatform::openLibrary(const std::string &path) {
    librariesOpened.push_back(path);
    auto it = libraries.find(path);
    if (it == libraries.end()) {
        loaderError_ = path + ": cannot open shared object file";
        return nullptr;
    }
    return &it->second;
}

void *FakePlatform::findSymbol(void *library, const std::string &name) {
    auto *symbols = static_cast<std::map<std::string, void *> *>(library);
    auto it = symbols->find(name);
    if (it == symbols->end()) {
        loaderError_ = "undefined symbol: " + name;
        return nullptr;
    }
    return it->second;
}

std::optional<std::string> FakePlatform::loaderError() {
    return std::exchange(loaderError_, std::nullopt);
}

} // namespace testing_support
