// The Linux provider: Foundation's and AppKit's operations in their nearest Linux
// forms (the bundle from the executable's path, Info.plist through libplist, the
// Java preferences store for user defaults, XDG folders, zenity, pkexec, X11).
#pragma once

#include "platform/platform.hpp"
#include "sys/dynamic_loader.hpp"

#include <optional>
#include <string>
#include <vector>

namespace platform::posix {

class PosixPlatform : public Platform {
  public:
    // The bundle is found from the path this process was started by, followed link by
    // link into a bundle's Contents/MacOS, else from its real executable.
    PosixPlatform();
    // The bundle is found from the given executable path (for tests and tools).
    explicit PosixPlatform(const std::string &executablePath);

    std::string bundlePath() override;
    formats::Dictionary infoDictionary() override;
    std::string builtInPlugInsPath() override;
    std::optional<std::string> bundleIdentifier() override;
    std::string localizedString(const std::string &key) override;

    std::optional<formats::Dictionary>
    userDefaultsDictionary(const std::string &key,
                           const std::vector<std::string> &jvmOptions) override;

    FileKind fileKind(const std::string &path) override;
    std::optional<std::vector<std::string>> directoryContents(const std::string &path) override;
    bool removeFile(const std::string &path) override;
    std::optional<std::string> copyFile(const std::string &from, const std::string &to) override;
    std::optional<std::string> createUniqueFile(const std::string &pathTemplate,
                                                int suffixLength) override;

    std::vector<std::string> searchPathForDirectories(StandardFolder folder,
                                                      FolderDomain domains) override;
    std::string temporaryDirectory() override;
    std::string homeDirectory() override;
    std::optional<std::string> userDatabaseHome() override;
    std::string standardizePath(const std::string &path) override;

    std::string executablePath() override { return executablePath_; }
    unsigned userId() override;
    long processId() override;
    bool changeDirectory(const std::string &path) override;
    std::vector<std::pair<std::string, std::string>> environment() override;
    bool setEnvironment(const std::string &name, const std::string &value) override;
    void unsetEnvironment(const std::string &name) override;
    bool leaveReexecutionNote(const std::string &note) override;
    std::optional<std::string> takeReexecutionNote() override;

    std::optional<std::uint64_t> modifierFlags() override;

    TaskOutput runTask(const std::string &path, const std::vector<std::string> &args) override;
    bool runAppleScript(const std::string &source) override;

    void *openLibrary(const std::string &path) override;
    void *findSymbol(void *library, const std::string &name) override;
    std::optional<std::string> loaderError() override;

    bool isSandboxed() override;

    void log(const std::string &message) override;
    void showCriticalAlert(const std::string &message) override;

  private:
    std::string executablePath_;
    std::optional<std::string> bundlePath_;
    std::optional<formats::Dictionary> info_;
    // Localized strings, read on the first lookup: the file used, or absent when no
    // language folder of the bundle has one.
    bool stringsLoaded_ = false;
    formats::Dictionary strings_;
    // The reason of the last failed openLibrary or findSymbol, until it is read.
    sys::DynamicLoader loader_;
};

} // namespace platform::posix
