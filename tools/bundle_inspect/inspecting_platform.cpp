#include "tools/bundle_inspect/inspecting_platform.hpp"

#include "formats/object_file/object_file.hpp"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace inspect {

namespace {

// Whether the file can be opened for reading, as a copy would open it; the reason when
// it cannot.
std::optional<std::string> unreadableReason(const std::string &path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return "The file \u201C" + path + "\u201D cannot be opened: " + std::strerror(errno) + ".";
    struct stat info;
    std::optional<std::string> reason;
    if (::fstat(fd, &info) != 0)
        reason = "The file \u201C" + path + "\u201D cannot be read: " + std::strerror(errno) + ".";
    else if (S_ISDIR(info.st_mode))
        reason = "The file \u201C" + path + "\u201D cannot be copied because it is a folder.";
    ::close(fd);
    return reason;
}

// What openLibrary and findSymbol hand out: distinct addresses, never dereferenced or
// called, since the inspection stops before JLI_Launch would be.
char standInLibrary;
char standInSymbol;

} // namespace

InspectingPlatform::InspectingPlatform(platform::Platform &provider) : provider_(provider) {}

std::string InspectingPlatform::bundlePath() {
    return provider_.bundlePath();
}
formats::Dictionary InspectingPlatform::infoDictionary() {
    return provider_.infoDictionary();
}
std::string InspectingPlatform::builtInPlugInsPath() {
    return provider_.builtInPlugInsPath();
}
std::optional<std::string> InspectingPlatform::bundleIdentifier() {
    return provider_.bundleIdentifier();
}
std::string InspectingPlatform::localizedString(const std::string &key) {
    return provider_.localizedString(key);
}
std::optional<formats::Dictionary>
InspectingPlatform::userDefaultsDictionary(const std::string &key,
                                           const std::vector<std::string> &jvmOptions) {
    return provider_.userDefaultsDictionary(key, jvmOptions);
}

platform::FileKind InspectingPlatform::fileKind(const std::string &path) {
    platform::FileKind kind = provider_.fileKind(path);
    fileQueries_.push_back({next(), path, kind});
    return kind;
}

std::optional<std::vector<std::string>>
InspectingPlatform::directoryContents(const std::string &path) {
    return provider_.directoryContents(path);
}

// Read through the provider, so that a runtime's release file is read exactly as the
// launch reads it.
std::optional<std::string> InspectingPlatform::fileStart(const std::string &path,
                                                         std::size_t length) {
    return provider_.fileStart(path, length);
}

std::optional<sys::FileEnds> InspectingPlatform::fileEnds(const std::string &path,
                                                          std::size_t count) {
    return provider_.fileEnds(path, count);
}

bool InspectingPlatform::removeFile(const std::string &) {
    // Only the reserved JNLP name is ever removed, and it was never made.
    return true;
}

std::optional<std::string> InspectingPlatform::copyFile(const std::string &from,
                                                        const std::string &to) {
    std::optional<std::string> error = unreadableReason(from);
    fileCopies_.push_back({from, to, error});
    return error;
}

std::optional<std::string> InspectingPlatform::createUniqueFile(const std::string &pathTemplate,
                                                                int) {
    // The name as the template gives it; nothing is created.
    uniqueFiles_.push_back(pathTemplate);
    return pathTemplate;
}

std::vector<std::string>
InspectingPlatform::searchPathForDirectories(platform::StandardFolder folder,
                                             platform::FolderDomain domains) {
    return provider_.searchPathForDirectories(folder, domains);
}
std::string InspectingPlatform::temporaryDirectory() {
    return provider_.temporaryDirectory();
}
std::string InspectingPlatform::homeDirectory() {
    return provider_.homeDirectory();
}
std::optional<std::string> InspectingPlatform::userDatabaseHome() {
    return provider_.userDatabaseHome();
}
std::string InspectingPlatform::standardizePath(const std::string &path) {
    return provider_.standardizePath(path);
}

std::string InspectingPlatform::executablePath() {
    return provider_.executablePath();
}
unsigned InspectingPlatform::userId() {
    return provider_.userId();
}
long InspectingPlatform::processId() {
    return provider_.processId();
}

bool InspectingPlatform::changeDirectory(const std::string &path) {
    bool wouldChange = provider_.fileKind(path) == platform::FileKind::Directory &&
                       ::access(path.c_str(), X_OK) == 0;
    directoryChange_ = {path, wouldChange};
    return wouldChange;
}

std::vector<std::pair<std::string, std::string>> InspectingPlatform::environment() {
    std::vector<std::pair<std::string, std::string>> variables = provider_.environment();
    for (const auto &[name, value] : environmentChanges_) {
        std::erase_if(variables, [&changed = name](const auto &variable) {
            return variable.first == changed;
        });
        if (value)
            variables.emplace_back(name, *value);
    }
    return variables;
}

bool InspectingPlatform::setEnvironment(const std::string &name, const std::string &value) {
    environmentChanges_.emplace_back(name, value);
    return true;
}

void InspectingPlatform::unsetEnvironment(const std::string &name) {
    environmentChanges_.emplace_back(name, std::nullopt);
}

std::optional<std::uint64_t> InspectingPlatform::modifierFlags() {
    return provider_.modifierFlags();
}

platform::TaskOutput InspectingPlatform::runTask(const std::string &path,
                                                 const std::vector<std::string> &args) {
    Task task{next(), path, args, {}, std::nullopt};
    try {
        task.output = provider_.runTask(path, args);
    } catch (const std::exception &failure) {
        task.failure = failure.what();
        tasks_.push_back(task);
        throw;
    }
    tasks_.push_back(task);
    return task.output;
}

bool InspectingPlatform::runAppleScript(const std::string &source) {
    // The relaunch is held back: the launch goes on as after a refused one.
    appleScripts_.push_back(source);
    return false;
}

void *InspectingPlatform::openLibrary(const std::string &path) {
    const object_file::Description library = object_file::describeObjectFile(path);
    const bool opens = !library.problem && object_file::isForThisMachine(library);
    libraryLoads_.push_back({path, opens});
    // What the loader would have said, told from the file itself.
    if (library.problem)
        loaderError_ = *library.problem;
    else if (!opens)
        loaderError_ = path + ": no slice of the file is for this machine";
    return opens ? &standInLibrary : nullptr;
}

void *InspectingPlatform::findSymbol(void *library, const std::string &name) {
    bool found = false;
    if (library == &standInLibrary && !libraryLoads_.empty())
        found =
            object_file::exportsSymbol(libraryLoads_.back().path, name).exportedForThisMachine();
    symbolLookups_.push_back({name, found});
    if (!found)
        loaderError_ = "undefined symbol: " + name;
    return found ? &standInSymbol : nullptr;
}

std::optional<std::string> InspectingPlatform::loaderError() {
    return std::exchange(loaderError_, std::nullopt);
}

bool InspectingPlatform::isSandboxed() {
    return provider_.isSandboxed();
}

void InspectingPlatform::log(const std::string &message) {
    logLines_.push_back({next(), message});
}

void InspectingPlatform::showCriticalAlert(const std::string &message) {
    alerts_.push_back(message);
}

} // namespace inspect
