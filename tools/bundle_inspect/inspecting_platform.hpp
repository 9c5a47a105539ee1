// The platform bundle-inspect runs the launch sequence on: the launcher's own provider
// for this system, with every side effect held back and recorded. The working
// directory, the environment and the files of the caller stay as they are; no
// privileged relaunch is made and no JNLP copy is written. The runtime's library is
// never loaded: whether it would load and what it exports is read from the file, so
// none of the bundle's code runs. What the sequence would have done is kept here for
// the report.
#pragma once

#include "platform/platform.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace inspect {

class InspectingPlatform : public platform::Platform {
  public:
    // Each record carries its place in the order of all calls.
    struct FileQuery {
        std::size_t order;
        std::string path;
        platform::FileKind kind;
    };
    struct Task {
        std::size_t order;
        std::string tool;
        std::vector<std::string> arguments;
        platform::TaskOutput output;
        std::optional<std::string> failure; // why it could not be run
    };
    struct LibraryLoad {
        std::string path;
        bool opened = false; // an object file with a slice for this machine
    };
    struct SymbolLookup {
        std::string name;
        bool found = false;
    };
    struct LogLine {
        std::size_t order;
        std::string message;
    };
    struct FileCopy {
        std::string from;
        std::string to;
        std::optional<std::string> error;
    };

    // `provider` is the real provider, made for the bundle's executable path so that it
    // finds the bundle as the launcher finds it; it outlives this platform.
    explicit InspectingPlatform(platform::Platform &provider);

    std::string bundlePath() override;
    formats::Dictionary infoDictionary() override;
    std::string builtInPlugInsPath() override;
    std::optional<std::string> bundleIdentifier() override;
    std::string localizedString(const std::string &key) override;
    std::optional<formats::Dictionary>
    userDefaultsDictionary(const std::string &key,
                           const std::vector<std::string> &jvmOptions) override;

    platform::FileKind fileKind(const std::string &path) override;
    std::optional<std::vector<std::string>> directoryContents(const std::string &path) override;
    std::optional<std::string> fileStart(const std::string &path, std::size_t length) override;
    std::optional<sys::FileEnds> fileEnds(const std::string &path, std::size_t count) override;
    bool removeFile(const std::string &path) override;
    std::optional<std::string> copyFile(const std::string &from, const std::string &to) override;
    std::optional<std::string> createUniqueFile(const std::string &pathTemplate,
                                                int suffixLength) override;

    std::vector<std::string> searchPathForDirectories(platform::StandardFolder folder,
                                                      platform::FolderDomain domains) override;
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

    platform::TaskOutput runTask(const std::string &path,
                                 const std::vector<std::string> &args) override;
    bool runAppleScript(const std::string &source) override;

    // A stand-in handle when the file would load here, null otherwise; the symbol is a
    // stand-in too, never to be called.
    void *openLibrary(const std::string &path) override;
    void *findSymbol(void *library, const std::string &name) override;
    std::optional<std::string> loaderError() override;
    bool isSandboxed() override;

    void log(const std::string &message) override;
    void showCriticalAlert(const std::string &message) override;

    // The provider underneath, for the report's own look at the bundle; nothing the
    // launch sequence does goes to it without passing here.
    platform::Platform &provider() { return provider_; }

    // The place in the order of all calls that the next call will take.
    std::size_t nextOrder() const { return order_; }

    const std::vector<FileQuery> &fileQueries() const { return fileQueries_; }
    const std::vector<Task> &tasks() const { return tasks_; }
    const std::vector<LibraryLoad> &libraryLoads() const { return libraryLoads_; }
    const std::vector<SymbolLookup> &symbolLookups() const { return symbolLookups_; }
    const std::vector<LogLine> &logLines() const { return logLines_; }
    const std::vector<std::string> &appleScripts() const { return appleScripts_; }
    // The directory the launcher would change to, and whether it is a folder now.
    const std::optional<std::pair<std::string, bool>> &directoryChange() const {
        return directoryChange_;
    }
    // Variables the launcher would set (a value) or remove (absent), in order.
    const std::vector<std::pair<std::string, std::optional<std::string>>> &
    environmentChanges() const {
        return environmentChanges_;
    }
    const std::vector<std::string> &uniqueFiles() const { return uniqueFiles_; }
    const std::vector<FileCopy> &fileCopies() const { return fileCopies_; }
    const std::vector<std::string> &alerts() const { return alerts_; }

  private:
    std::size_t next() { return order_++; }

    platform::Platform &provider_;
    std::size_t order_ = 0;
    std::vector<FileQuery> fileQueries_;
    std::vector<Task> tasks_;
    std::vector<LibraryLoad> libraryLoads_;
    std::vector<SymbolLookup> symbolLookups_;
    std::optional<std::string> loaderError_;
    std::vector<LogLine> logLines_;
    std::vector<std::string> appleScripts_;
    std::optional<std::pair<std::string, bool>> directoryChange_;
    std::vector<std::pair<std::string, std::optional<std::string>>> environmentChanges_;
    std::vector<std::string> uniqueFiles_;
    std::vector<FileCopy> fileCopies_;
    std::vector<std::string> alerts_;
};

} // namespace inspect
