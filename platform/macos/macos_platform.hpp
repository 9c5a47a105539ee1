// The macOS provider: every operation of the platform interface through the
// Foundation, AppKit, libSystem or dynamic-loader call that does it on a Mac.
// Plain C++ on the outside, so that main can make one; the work is in the .mm files
// beside it, which are Objective-C++ with manual reference counting.
#pragma once

#include "platform/platform.hpp"
#include "sys/dynamic_loader.hpp"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::macos {

class MacosPlatform : public Platform {
  public:
    // Finds the executable the main bundle comes from, by the same link rule as the
    // Linux provider.
    MacosPlatform();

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

    std::string executablePath() override;
    unsigned userId() override;
    long processId() override;
    bool changeDirectory(const std::string &path) override;
    std::vector<std::pair<std::string, std::string>> environment() override;
    bool setEnvironment(const std::string &name, const std::string &value) override;
    void unsetEnvironment(const std::string &name) override;

    std::optional<std::uint64_t> modifierFlags() override;

    TaskOutput runTask(const std::string &path, const std::vector<std::string> &args) override;
    bool runAppleScript(const std::string &source) override;

    void *openLibrary(const std::string &path) override;
    void *findSymbol(void *library, const std::string &name) override;
    std::optional<std::string> loaderError() override;

    bool isSandboxed() override;

    void log(const std::string &message) override;
    void showCriticalAlert(const std::string &message) override;
    // Sent to the main queue and waited for, unless this is the main thread.
    void runOnMainThread(const std::function<void()> &work) override;

    // The reason of an NSException, which the entry catches as no std::exception.
    std::optional<std::string> foreignExceptionReason(const std::exception_ptr &failure) override;

    // An NSAutoreleasePool, drained by popAutoreleasePool.
    void *pushAutoreleasePool() override;
    void popAutoreleasePool(void *pool) override;

  private:
    // The executable the main bundle is made from: the path the program was started
    // by, followed link by link to the first one inside a Contents/MacOS folder.
    std::string executablePath_;
    // The reason of the last failed openLibrary or findSymbol, until it is read.
    sys::DynamicLoader loader_;
};

} // namespace platform::macos
