// A platform for the launch rules: files and folders are real (point bundle and
// folders into a TempDir), while tool outputs, the user id, AppleScript results,
// modifier keys, the environment, the alert and the log are fakes the test sets and
// reads.
#pragma once

#include "platform/platform.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class FakePlatform : public platform::Platform {
  public:
    // --- what the test sets ---
    std::string bundle = "/Applications/Fake.app";
    formats::Dictionary info;
    std::optional<std::string> identifier;
    std::map<std::string, std::string> strings; // localized texts by key
    std::map<std::string, formats::Dictionary> userDefaults;
    // The answers by folder and domain mask, the mask as asked for.
    std::map<std::pair<platform::StandardFolder, platform::FolderDomain>, std::vector<std::string>>
        folders;
    std::string tempDir = "/tmp";
    std::string home = "/home/user";
    std::optional<std::string> databaseHome = std::string("/home/user");
    std::string executable = "/Applications/Fake.app/Contents/MacOS/Fake";
    unsigned uid = 501;
    long pid = 4242;
    std::vector<std::pair<std::string, std::string>> env;
    // The re-execution note as the process holds it (left or inherited).
    std::optional<std::string> reexecutionNote;
    std::optional<std::uint64_t> modifiers;
    // Tool outputs by tool path; a tool missing here cannot be started (throws).
    std::map<std::string, platform::TaskOutput> tools;
    bool appleScriptResult = false;
    // Libraries: path -> symbols it defines. A path not listed does not load.
    std::map<std::string, std::map<std::string, void *>> libraries;
    bool sandboxed = false;

    // --- what the test reads ---
    std::vector<std::string> logLines;
    std::vector<std::string> alerts;
    std::vector<std::string> changedDirectories;
    std::vector<std::pair<std::string, std::vector<std::string>>> tasksRun;
    std::vector<std::string> appleScriptsRun;
    std::vector<std::string> librariesOpened;
    std::vector<std::pair<std::string, std::string>> setenvCalls;
    int userDefaultsReads = 0;
    // The JVM options the last read was given.
    std::vector<std::string> userDefaultsJvmOptions;
    // How often work was sent to the main thread, and the operations bound to it
    // (the alert, the AppleScript) that were called outside such work.
    int mainThreadRuns = 0;
    std::vector<std::string> calledOffMainThread;

    // Lines that contain the text.
    std::vector<std::string> linesContaining(const std::string &text) const;

    // --- the platform ---
    std::string bundlePath() override { return bundle; }
    formats::Dictionary infoDictionary() override { return info; }
    std::string builtInPlugInsPath() override { return bundle + "/Contents/PlugIns"; }
    std::optional<std::string> bundleIdentifier() override { return identifier; }
    std::string localizedString(const std::string &key) override;
    std::optional<formats::Dictionary>
    userDefaultsDictionary(const std::string &key,
                           const std::vector<std::string> &jvmOptions) override;
    platform::FileKind fileKind(const std::string &path) override;
    std::optional<std::vector<std::string>> directoryContents(const std::string &path) override;
    bool removeFile(const std::string &path) override;
    std::optional<std::string> copyFile(const std::string &from, const std::string &to) override;
    std::optional<std::string> createUniqueFile(const std::string &pathTemplate,
                                                int suffixLength) override;
    std::vector<std::string> searchPathForDirectories(platform::StandardFolder folder,
                                                      platform::FolderDomain domains) override;
    std::string temporaryDirectory() override { return tempDir; }
    std::string homeDirectory() override { return home; }
    std::optional<std::string> userDatabaseHome() override { return databaseHome; }
    std::string standardizePath(const std::string &path) override;
    std::string executablePath() override { return executable; }
    unsigned userId() override { return uid; }
    long processId() override { return pid; }
    bool changeDirectory(const std::string &path) override;
    std::vector<std::pair<std::string, std::string>> environment() override { return env; }
    bool leaveReexecutionNote(const std::string &note) override {
        reexecutionNote = note;
        return true;
    }
    std::optional<std::string> takeReexecutionNote() override {
        return std::exchange(reexecutionNote, std::nullopt);
    }
    bool setEnvironment(const std::string &name, const std::string &value) override;
    void unsetEnvironment(const std::string &name) override;
    std::optional<std::uint64_t> modifierFlags() override { return modifiers; }
    platform::TaskOutput runTask(const std::string &path,
                                 const std::vector<std::string> &args) override;
    bool runAppleScript(const std::string &source) override;
    void *openLibrary(const std::string &path) override;
    void *findSymbol(void *library, const std::string &name) override;
    std::optional<std::string> loaderError() override;
    bool isSandboxed() override { return sandboxed; }
    void log(const std::string &message) override { logLines.push_back(message); }
    void showCriticalAlert(const std::string &message) override;
    void runOnMainThread(const std::function<void()> &work) override;

  private:
    bool inMainThreadWork_ = false;
    std::optional<std::string> loaderError_;
};

} // namespace testing_support
