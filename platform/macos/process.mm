// The process (libSystem, NSProcessInfo) and the dynamic loader.
#include "platform/macos/macos_platform.hpp"
#include "platform/macos/value_conversion.hpp"

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <utility>

namespace platform::macos {

std::string MacosPlatform::executablePath() {
    // The main bundle's executable is the running one: the bundle is found from it.
    return toString([[NSBundle mainBundle] executablePath]);
}

unsigned MacosPlatform::userId() {
    return ::getuid();
}

long MacosPlatform::processId() {
    return ::getpid();
}

bool MacosPlatform::changeDirectory(const std::string &path) {
    return ::chdir(path.c_str()) == 0;
}

std::vector<std::pair<std::string, std::string>> MacosPlatform::environment() {
    NSDictionary *variables = [[NSProcessInfo processInfo] environment];
    std::vector<std::pair<std::string, std::string>> pairs;
    NSArray *names = [variables allKeys];
    for (NSUInteger i = 0; i < [names count]; ++i) {
        NSString *name = [names objectAtIndex:i];
        pairs.emplace_back(toString(name), toString([variables objectForKey:name]));
    }
    return pairs;
}

bool MacosPlatform::setEnvironment(const std::string &name, const std::string &value) {
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

void MacosPlatform::unsetEnvironment(const std::string &name) {
    ::unsetenv(name.c_str());
}

bool MacosPlatform::isSandboxed() {
    // The system sets this in every process of an application sandbox, and only there.
    NSString *container =
        [[[NSProcessInfo processInfo] environment] objectForKey:@"APP_SANDBOX_CONTAINER_ID"];
    return [container length] > 0;
}

namespace {

std::optional<std::string> takeDlerror() {
    const char *error = ::dlerror();
    return error ? std::optional<std::string>(error) : std::nullopt;
}

} // namespace

void *MacosPlatform::openLibrary(const std::string &path) {
    ::dlerror(); // an earlier, unrelated error must not be taken for this one's
    void *library = ::dlopen(path.c_str(), RTLD_LAZY);
    if (!library)
        loaderError_ = takeDlerror();
    return library;
}

void *MacosPlatform::findSymbol(void *library, const std::string &name) {
    // A null handle would make dlsym search the whole process; a library that did not
    // load has no symbols.
    if (!library)
        return nullptr;
    ::dlerror();
    void *symbol = ::dlsym(library, name.c_str());
    if (!symbol)
        loaderError_ = takeDlerror();
    return symbol;
}

std::optional<std::string> MacosPlatform::loaderError() {
    return std::exchange(loaderError_, std::nullopt);
}

} // namespace platform::macos
