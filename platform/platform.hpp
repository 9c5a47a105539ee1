// The one narrow interface between the launcher's core and the operating system.
// Every file, process, environment, loader and user-interface operation the launch
// steps need goes through here; the core itself never calls the OS.
//
// Operations report failure the way the launch steps expect it (an empty optional,
// false, nullptr). A failure the provider cannot express that way (an Info.plist that
// is not a property list, say) is thrown as a std::exception whose what() is a reason
// fit to show the user.
#pragma once

#include "formats/value.hpp"
#include "sys/file_ends.hpp"
#include "sys/file_stamp.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class FileKind { Missing, File, Directory };

// The standard folders the launch asks for, numbered as Foundation's search-path
// directories (NSSearchPathDirectory) so that the macOS provider passes them on as
// they are.
enum class StandardFolder : std::uint64_t {
    Applications = 1,
    Library = 5,
    User = 7, // the folder of the users' home folders
    Documents = 9,
    AutosavedInformation = 11,
    Desktop = 12,
    Caches = 13,
    ApplicationSupport = 14,
    Downloads = 15,
    Movies = 17,
    Music = 18,
    Pictures = 19,
    SharedPublic = 21,
};

// Where a standard folder is looked for; the values are bits of a mask, as
// Foundation's search-path domains (NSSearchPathDomainMask) are.
enum class FolderDomain : std::uint64_t {
    User = 1,
    Local = 2,
    Network = 4,
    System = 8,
};

constexpr FolderDomain operator|(FolderDomain a, FolderDomain b) {
    return static_cast<FolderDomain>(static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(b));
}

// Whether the mask of domains has the domain's bit.
constexpr bool includes(FolderDomain domains, FolderDomain domain) {
    return (static_cast<std::uint64_t>(domains) & static_cast<std::uint64_t>(domain)) != 0;
}

struct TaskOutput {
    // Each output decoded as UTF-8; absent when it is not valid UTF-8.
    std::optional<std::string> standardOutput;
    std::optional<std::string> standardError;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // --- the main bundle ---
    // The bundle's absolute path, as the platform reports it (not standardized).
    virtual std::string bundlePath() = 0;
    // The Info.plist dictionary. A missing Info.plist is an empty dictionary; one that
    // cannot be read or parsed, or whose root is not a dictionary, throws.
    virtual formats::Dictionary infoDictionary() = 0;
    // <bundle>/Contents/PlugIns
    virtual std::string builtInPlugInsPath() = 0;
    virtual std::optional<std::string> bundleIdentifier() = 0;
    // The bundle's text for the key in the user's language; the key itself when the
    // bundle has none. A strings file that does not parse throws, naming the file (the
    // launch's failures take their reasons through core::failureText, which logs that
    // and shows the key).
    virtual std::string localizedString(const std::string &key) = 0;

    // --- the user's defaults ---
    // The stored dictionary under the key, or absent (also when the value stored
    // there is not a dictionary). `jvmOptions` are the options the application's JVM
    // will take, in the order it takes them (a later setting wins), placeholders
    // replaced: a provider whose store the JVM places by its options (on Linux, by
    // java.util.prefs.userRoot or user.home) reads the store they name.
    virtual std::optional<formats::Dictionary>
    userDefaultsDictionary(const std::string &key, const std::vector<std::string> &jvmOptions) = 0;

    // --- files and folders ---
    // What is at the path, symbolic links followed.
    virtual FileKind fileKind(const std::string &path) = 0;
    // The entry names directly in a folder, unsorted; absent when it cannot be listed.
    virtual std::optional<std::vector<std::string>> directoryContents(const std::string &path) = 0;
    // The first `length` bytes of the regular file at the path (links followed), or all
    // of it when it is shorter; absent when there is none or it cannot be read. For a
    // file whose needed part comes first, such as a runtime's release file. Every
    // provider and the tests' fakes share this reader: a FIFO or device in the file's
    // place is never read from, and a huge file costs no more than `length`.
    virtual std::optional<std::string> fileStart(const std::string &path, std::size_t length);
    // The size and the first and last `count` bytes of the regular file at the path
    // (links followed), for a file too large to read at every launch; absent as for
    // fileStart, and shared by every provider and the tests' fakes as it is.
    virtual std::optional<sys::FileEnds> fileEnds(const std::string &path, std::size_t count);
    // The modification time in whole seconds and the size of the regular file at the
    // path (links followed), as a JVM compares a jar with the one its class-data archive
    // was dumped with; one stat, no read. Absent when there is none or it is no regular
    // file. Shared by every provider and the tests' fakes as fileStart is.
    virtual std::optional<sys::FileStamp> fileStamp(const std::string &path);
    // Removes a file (not a folder); the outcome is the caller's to ignore.
    virtual bool removeFile(const std::string &path) = 0;
    // Copies the file at `from` to a new file at `to`, created exclusively (mode 0600,
    // never following a link, failing when anything is already there). Returns the
    // error's description on failure, absent on success.
    virtual std::optional<std::string> copyFile(const std::string &from, const std::string &to) = 0;
    // Creates a new empty file from a template whose last `suffixLength` characters
    // follow six X that are replaced to make the name unique (mkstemps). Returns the
    // created path, or absent.
    virtual std::optional<std::string> createUniqueFile(const std::string &pathTemplate,
                                                        int suffixLength) = 0;

    // --- folders of the user and the computer ---
    // The paths of a standard folder in each domain of the mask, tildes expanded;
    // possibly none.
    virtual std::vector<std::string> searchPathForDirectories(StandardFolder folder,
                                                              FolderDomain domains) = 0;
    virtual std::string temporaryDirectory() = 0;
    // The user's home folder; empty when the user has none.
    virtual std::string homeDirectory() = 0;
    // The home folder recorded for the real user in the user database; absent when the
    // buffer size is unknown or there is no entry.
    virtual std::optional<std::string> userDatabaseHome() = 0;
    // stringByStandardizingPath: tilde expanded, "." and ".." and doubled separators
    // removed. Purely lexical apart from the tilde.
    virtual std::string standardizePath(const std::string &path) = 0;

    // --- the process ---
    // The absolute path of the running executable.
    virtual std::string executablePath() = 0;
    virtual unsigned userId() = 0;
    virtual long processId() = 0;
    virtual bool changeDirectory(const std::string &path) = 0;
    // The environment as name-to-value pairs, read once.
    virtual std::vector<std::pair<std::string, std::string>> environment() = 0;
    virtual bool setEnvironment(const std::string &name, const std::string &value) = 0;
    virtual void unsetEnvironment(const std::string &name) = 0;
    // A note for this process's own image should it be executed again (libjli does
    // on Linux): it survives that exec, is in no environment variable, and replaces an
    // earlier note. False where the platform keeps none (no runtime there re-executes).
    virtual bool leaveReexecutionNote(const std::string &) { return false; }
    // The note left before this image was executed, taken so that nothing started
    // later inherits it; absent when there is none.
    virtual std::optional<std::string> takeReexecutionNote() { return std::nullopt; }

    // The device-independent modifier flags (Caps Lock 1<<16 ... Function 1<<23) held
    // now; absent when the platform cannot tell.
    virtual std::optional<std::uint64_t> modifierFlags() = 0;

    // Runs a tool with standard input on a fresh pipe and both outputs captured in
    // full. Throws when the tool cannot be started or waited for.
    virtual TaskOutput runTask(const std::string &path, const std::vector<std::string> &args) = 0;

    // Runs an AppleScript source; true when it yields a result.
    virtual bool runAppleScript(const std::string &source) = 0;

    // --- dynamic loader ---
    // dlopen with RTLD_LAZY; nullptr on failure.
    virtual void *openLibrary(const std::string &path) = 0;
    virtual void *findSymbol(void *library, const std::string &name) = 0;
    // The loader's own reason for the last openLibrary or findSymbol that failed
    // (dlerror), read once; absent when it has none.
    virtual std::optional<std::string> loaderError() = 0;

    // Whether the process runs inside an application sandbox, as the sandbox itself
    // tells it (not from the user's folders).
    virtual bool isSandboxed() = 0;

    // --- the user ---
    // One log line in NSLog's form.
    virtual void log(const std::string &message) = 0;
    // A critical alert with the message; returns when the user has dismissed it.
    virtual void showCriticalAlert(const std::string &message) = 0;

    // Runs the work on the process's main thread and returns when it is done; what
    // the work throws comes out here. A runtime may run main again on a thread of its
    // own, and the alert and the AppleScript are bound to the main thread on a Mac.
    // Only a provider with such a rule has anything to do here: the work runs where
    // it is called.
    virtual void runOnMainThread(const std::function<void()> &work) { work(); }

    // The reason an exception of the platform's own kind gives, one that is no
    // std::exception (an NSException on a Mac), caught by the entry; absent for
    // anything else, which the alert calls an unexpected failure. Never throws.
    virtual std::optional<std::string> foreignExceptionReason(const std::exception_ptr &) {
        return std::nullopt;
    }

    // The autorelease pool around a run of main. Only a provider whose objects need
    // one (Foundation's) has anything to do here.
    virtual void *pushAutoreleasePool() { return nullptr; }
    virtual void popAutoreleasePool(void *) {}
};

class AutoreleasePool {
  public:
    explicit AutoreleasePool(Platform &platform)
        : platform_(platform), pool_(platform.pushAutoreleasePool()) {}
    ~AutoreleasePool() { platform_.popAutoreleasePool(pool_); }
    AutoreleasePool(const AutoreleasePool &) = delete;
    AutoreleasePool &operator=(const AutoreleasePool &) = delete;

  private:
    Platform &platform_;
    void *pool_;
};

} // namespace platform
