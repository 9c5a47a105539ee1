#include "tools/bundle_make/runnable_runtime.hpp"

#include "core/major_version.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <array>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

// The bytes of an ELF header that say which machine a program is for: the magic,
// class (32/64-bit), byte order, and e_machine.
struct ElfKind {
    std::array<unsigned char, 4> magic{};
    unsigned char elfClass = 0;
    unsigned char byteOrder = 0;
    unsigned char machine[2] = {0, 0};

    bool operator==(const ElfKind &other) const {
        return magic == other.magic && elfClass == other.elfClass && byteOrder == other.byteOrder &&
               machine[0] == other.machine[0] && machine[1] == other.machine[1];
    }
};

std::optional<ElfKind> readElfKind(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[20] = {};
    if (!in.read(reinterpret_cast<char *>(header), sizeof header))
        return std::nullopt;
    ElfKind kind;
    std::copy(header, header + 4, kind.magic.begin());
    if (kind.magic != std::array<unsigned char, 4>{0x7f, 'E', 'L', 'F'})
        return std::nullopt;
    kind.elfClass = header[4];
    kind.byteOrder = header[5];
    kind.machine[0] = header[18];
    kind.machine[1] = header[19];
    return kind;
}

// JAVA_VERSION="17.0.9" in the runtime's release file.
std::optional<std::string> releaseVersion(const fs::path &home) {
    std::ifstream in(home / "release");
    std::string line;
    const std::string key = "JAVA_VERSION=";
    while (std::getline(in, line)) {
        if (!line.starts_with(key))
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

} // namespace

void checkRunsHere(const fs::path &program, const std::string &what, const std::string &needer) {
    std::optional<ElfKind> self = readElfKind("/proc/self/exe");
    std::optional<ElfKind> kind = readElfKind(program);
    if (!kind || (self && !(*kind == *self)))
        throw UsageError(needer + " runs " + what + " " + program.string() +
                         " here, and it is not a program for this machine (a runtime or "
                         "launcher for another system or processor); give one that runs "
                         "here, or leave out " +
                         needer + ".");
}

RunnableRuntime examineRunnableRuntime(const RuntimeSource &runtime, const std::string &needer) {
    RunnableRuntime runnable;
    runnable.home = runtime.hasContentsHome ? runtime.folder / "Contents/Home" : runtime.folder;
    const fs::path java = runnable.home / "bin/java";
    std::error_code error;
    if (!fs::is_regular_file(java, error))
        throw UsageError(needer + " needs the runtime's own bin/java, and " + java.string() +
                         " is not there.");
    checkRunsHere(java, "the runtime's", needer);
    std::optional<std::string> version = releaseVersion(runnable.home);
    runnable.majorVersion = core::extractMajorVersion(version);
    if (runnable.majorVersion <= 0)
        throw UsageError(needer + " needs the runtime's Java version, and " +
                         (runnable.home / "release").string() + " names none (JAVA_VERSION).");
    if (runnable.majorVersion < 17)
        throw UsageError(needer + " needs a runtime of Java 17 or later; " +
                         runtime.folder.string() + " is Java " +
                         std::to_string(runnable.majorVersion) + ".");
    return runnable;
}

} // namespace bundle_make
