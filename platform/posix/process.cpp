#include "platform/posix/file_descriptor.hpp"
#include "platform/posix/java_tools.hpp"
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/task_runner.hpp"
#include "platform/posix/unicode.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// glibc's dlopen maps a library's segments as its program headers describe them and
// then reads them without checking that the file holds them, so a library cut short
// ends the process with SIGBUS. False when a loadable segment of an ELF file of this
// machine's class reaches past the end of the file; anything else is left to dlopen.
bool segmentsInsideFile(const std::string &path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    ElfW(Ehdr) header{};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 ||
        ::pread(fd.get(), &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return true;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        const auto at = static_cast<off_t>(header.e_phoff + i * sizeof segment);
        if (::pread(fd.get(), &segment, sizeof segment, at) != static_cast<ssize_t>(sizeof segment))
            return false;
        if (segment.p_type == PT_LOAD &&
            (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return false;
    }
    return true;
}

} // namespace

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
    // The exit status is not looked at: callers read only what the tool printed. The
    // Java search's two macOS tools are answered by stand-ins where they are absent.
    std::optional<ProcessResult> standIn = answerJavaToolStandIn(path, args);
    ProcessResult result = standIn ? std::move(*standIn) : runProcess(path, args);
    TaskOutput output;
    if (isValidUtf8(result.standardOutput))
        output.standardOutput = std::move(result.standardOutput);
    if (isValidUtf8(result.standardError))
        output.standardError = std::move(result.standardError);
    return output;
}

void *PosixPlatform::openLibrary(const std::string &path) {
    if (!segmentsInsideFile(path))
        return nullptr;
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
