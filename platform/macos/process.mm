// The process (libSystem, NSProcessInfo) and the dynamic loader.
#include "platform/macos/macos_platform.hpp"
#include "platform/macos/value_conversion.hpp"

#include "sys/bundle_executable.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#ifdef GNUSTEP
#include "platform/macos/gnustep_declarations.h"
#else
#include <mach-o/dyld.h>
#endif

namespace platform::macos {

namespace {

// The path the program was started by, as dyld keeps it: it may be a link, and
// relative to the folder the program was started in.
std::string startedPath() {
    std::uint32_t size = 0;
    ::_NSGetExecutablePath(nullptr, &size);
    std::string path(size, '\0');
    if (size == 0 || ::_NSGetExecutablePath(path.data(), &size) != 0)
        return {};
    path.resize(std::strlen(path.c_str()));
    return path;
}

std::string realPath(const std::string &path) {
    char *real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return path;
    std::string result(real);
    std::free(real);
    return result;
}

} // namespace

// Made before the launch changes the working folder, which a relative start depends on.
MacosPlatform::MacosPlatform() {
    const std::string started = sys::absolutePath(startedPath());
    executablePath_ = sys::bundleExecutable(started, realPath(started));
}

std::string MacosPlatform::executablePath() {
    return executablePath_;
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

std::optional<std::string>
MacosPlatform::foreignExceptionReason(const std::exception_ptr &failure) {
    // An NSException is thrown and caught as a C++ exception is: thrown again here,
    // it is caught by its Objective-C type.
    try {
        @try {
            std::rethrow_exception(failure);
        } @catch (NSException *exception) {
            // An exception raised without a reason still has its name.
            NSString *reason = [exception reason];
            if ([reason length] == 0)
                reason = [exception name];
            return toOptionalString(reason);
        }
    } catch (...) {
    }
    return std::nullopt;
}

void *MacosPlatform::openLibrary(const std::string &path) {
    return loader_.open(path);
}

void *MacosPlatform::findSymbol(void *library, const std::string &name) {
    return loader_.find(library, name);
}

std::optional<std::string> MacosPlatform::loaderError() {
    return loader_.takeError();
}

} // namespace platform::macos
