#include "formats/unicode.hpp"
#include "platform/posix/java_tools.hpp"
#include "platform/posix/posix_platform.hpp"
#include "sys/child_process.hpp"
#include "sys/file_descriptor.hpp"
#include "sys/retry_interrupted.hpp"
#include "sys/write_all.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::posix {

namespace {

// glibc's dlopen maps a library's segments as its program headers describe them and
// then reads them without checking that the file holds them, so a library cut short
// ends the process with SIGBUS. False when a loadable segment of an ELF file of this
// machine's class reaches past the end of the file; anything else is left to dlopen.
bool segmentsInsideFile(const std::string &path) {
    sys::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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

// The re-execution note is an anonymous memory file left open across exec: its
// descriptor is inherited by the image executed again and found there by its name.
// The JVM's own child processes do not inherit it (Java closes every descriptor above
// standard error in a child), and nothing of it is in the environment.
constexpr const char *kNoteName = "bundle-launcher-reexecution-note";
int noteDescriptor = -1;

std::optional<std::string> readAllFrom(int fd) {
    std::string bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n =
            sys::retryInterrupted([&] { return ::pread(fd, buffer, sizeof buffer, at); });
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

bool isNoteDescriptor(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[256];
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n < 0)
        return false;
    const std::string expected = std::string("/memfd:") + kNoteName;
    return std::string(target, static_cast<std::size_t>(n)).starts_with(expected);
}

} // namespace

bool PosixPlatform::leaveReexecutionNote(const std::string &note) {
    if (noteDescriptor >= 0)
        ::close(noteDescriptor);
    // No MFD_CLOEXEC: the descriptor must outlive the exec.
    noteDescriptor = ::memfd_create(kNoteName, 0);
    if (noteDescriptor < 0)
        return false;
    // Started with standard input, output or error closed, the memory file would take
    // that place, where the new image neither looks for a note nor should find one.
    if (noteDescriptor <= 2) {
        const int moved = ::fcntl(noteDescriptor, F_DUPFD, 3);
        ::close(noteDescriptor);
        noteDescriptor = moved;
        if (noteDescriptor < 0)
            return false;
    }
    if (!sys::writeAll(noteDescriptor, note)) {
        ::close(noteDescriptor);
        noteDescriptor = -1;
        return false;
    }
    return true;
}

std::optional<std::string> PosixPlatform::takeReexecutionNote() {
    std::vector<int> found;
    if (DIR *folder = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(folder);
        while (const dirent *entry = ::readdir(folder)) {
            char *end = nullptr;
            long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && fd != own && fd > 2 &&
                isNoteDescriptor(static_cast<int>(fd)))
                found.push_back(static_cast<int>(fd));
        }
        ::closedir(folder);
    }
    // Every note found is closed; the first one read is the answer.
    std::optional<std::string> note;
    for (int fd : found) {
        if (!note)
            note = readAllFrom(fd);
        ::close(fd);
        if (fd == noteDescriptor)
            noteDescriptor = -1;
    }
    return note;
}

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

namespace {

// A tool of the launch: standard input on a fresh pipe closed at once (the tool never
// reads the launcher's own input), both outputs in full, the launcher's environment.
sys::ChildResult runTool(const std::string &path, const std::vector<std::string> &args) {
    sys::ChildRequest request;
    request.arguments = {path};
    request.arguments.insert(request.arguments.end(), args.begin(), args.end());
    request.standardInput = sys::ChildInput::ClosedPipe;
    return sys::runChild(request);
}

} // namespace

TaskOutput PosixPlatform::runTask(const std::string &path, const std::vector<std::string> &args) {
    // The exit status is not looked at: callers read only what the tool printed. The
    // Java search's two macOS tools are answered by stand-ins where they are absent.
    std::optional<sys::ChildResult> standIn = answerJavaToolStandIn(path, args);
    sys::ChildResult result = standIn ? std::move(*standIn) : runTool(path, args);
    TaskOutput output;
    if (formats::isValidUtf8(result.standardOutput))
        output.standardOutput = std::move(result.standardOutput);
    if (formats::isValidUtf8(result.standardError))
        output.standardError = std::move(result.standardError);
    return output;
}

void *PosixPlatform::openLibrary(const std::string &path) {
    if (!segmentsInsideFile(path)) {
        loader_.refuse(path + ": a loadable segment reaches past the end of the file");
        return nullptr;
    }
    return loader_.open(path);
}

void *PosixPlatform::findSymbol(void *library, const std::string &name) {
    return loader_.find(library, name);
}

std::optional<std::string> PosixPlatform::loaderError() {
    return loader_.takeError();
}

bool PosixPlatform::isSandboxed() {
    // Flatpak puts /.flatpak-info into every sandbox it makes; snapd sets SNAP to the
    // snap's folder. A container (/.dockerenv, say) is not an application sandbox.
    const char *snap = std::getenv("SNAP");
    return (snap && *snap) || ::access("/.flatpak-info", F_OK) == 0;
}

} // namespace platform::posix
