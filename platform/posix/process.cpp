#include "platform/posix/posix_platform.hpp"
#include "platform/posix/task_runner.hpp"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

extern char **environ;

namespace platform::posix {

unsigned PosixPlatform::userId() {
    return ::getuid();
}

long PosixPlatform::processId() {
    return ::getpid();
}

bool PosixPlatform::changeDirectory(const std::string &path) {
    return ::chdir(path.c_str()) == 0;
}

std::vector<std::pair<std::string, std::string>> PosixPlatform::environment() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (char **entry = environ; entry && *entry; ++entry) {
        const char *separator = std::strchr(*entry, '=');
        // An entry without "=" names no variable; it is left out.
        if (!separator)
            continue;
        pairs.emplace_back(std::string(*entry, static_cast<std::size_t>(separator - *entry)),
                           std::string(separator + 1));
    }
    return pairs;
}

bool PosixPlatform::setEnvironment(const std::string &name, const std::string &value) {
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

void PosixPlatform::unsetEnvironment(const std::string &name) {
    ::unsetenv(name.c_str());
}

TaskOutput PosixPlatform::runTask(const std::string &path, const std::vector<std::string> &args) {
    // The exit status is not looked at: callers read only what the tool printed.
    ProcessResult result = runProcess(path, args);
    TaskOutput output;
    if (isWellFormedUtf8(result.standardOutput))
        output.standardOutput = std::move(result.standardOutput);
    if (isWellFormedUtf8(result.standardError))
        output.standardError = std::move(result.standardError);
    return output;
}

void *PosixPlatform::openLibrary(const std::string &path) {
    return ::dlopen(path.c_str(), RTLD_LAZY);
}

void *PosixPlatform::findSymbol(void *library, const std::string &name) {
    // A null handle would make dlsym search the whole process; a library that did not
    // load has no symbols.
    if (!library)
        return nullptr;
    return ::dlsym(library, name.c_str());
}

} // namespace platform::posix
