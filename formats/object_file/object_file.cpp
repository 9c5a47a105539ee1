#include "formats/object_file/object_file.hpp"

#include "formats/object_file/byte_view.hpp"
#include "formats/object_file/elf_reader.hpp"
#include "formats/object_file/mach_o_reader.hpp"
#include "sys/retry_interrupted.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace object_file {

namespace {

// Larger than any launcher or libjli, small enough to read whole into memory.
constexpr std::uint64_t kLargestFile = std::uint64_t{256} * 1024 * 1024;

std::string quoted(const std::string &path) {
    return "\u201C" + path + "\u201D";
}

// The file's bytes, or the reason they cannot be had. Only a regular file is read,
// opened without blocking, so a FIFO or a device named as a library cannot hang or
// flood the reader.
std::optional<std::string> readFile(const std::string &path, std::string &contents) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return "The file " + quoted(path) + " cannot be opened: " + std::strerror(errno) + ".";
    std::optional<std::string> problem;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        problem = "The file " + quoted(path) + " cannot be read: " + std::strerror(errno) + ".";
    } else if (!S_ISREG(info.st_mode)) {
        problem = "The file " + quoted(path) + " is not a regular file.";
    } else if (static_cast<std::uint64_t>(info.st_size) > kLargestFile) {
        problem = "The file " + quoted(path) + " is too large to be a launcher or a library (" +
                  std::to_string(info.st_size) + " bytes).";
    } else {
        char buffer[65536];
        while (contents.size() <= kLargestFile) {
            const ssize_t count =
                sys::retryInterrupted([&] { return ::read(fd, buffer, sizeof buffer); });
            if (count < 0) {
                problem =
                    "The file " + quoted(path) + " cannot be read: " + std::strerror(errno) + ".";
                break;
            }
            if (count == 0)
                break;
            contents.append(buffer, static_cast<std::size_t>(count));
        }
        if (!problem && contents.size() > kLargestFile)
            problem = "The file " + quoted(path) + " grew too large while it was read.";
    }
    ::close(fd);
    return problem;
}

struct SliceBytes {
    Slice slice;
    std::string_view bytes;
};

// Every slice of the data, or a problem at the first one that cannot be read.
std::optional<std::string> readSlices(std::string_view data, bool &universal,
                                      std::vector<SliceBytes> &slices) {
    universal = false;
    try {
        if (elf::hasMagic(data)) {
            slices.push_back({elf::describe(data), data});
            return std::nullopt;
        }
        if (mach_o::hasThinMagic(data) || mach_o::hasUniversalMagic(data)) {
            universal = mach_o::hasUniversalMagic(data);
            std::vector<mach_o::SliceBytes> found;
            std::optional<std::string> problem;
            try {
                mach_o::readSlices(data, found);
            } catch (const MalformedObject &failure) {
                problem = failure.what();
            }
            for (const auto &each : found)
                slices.push_back({each.slice, each.bytes});
            return problem;
        }
    } catch (const MalformedObject &failure) {
        return failure.what();
    }
    return "it is neither an ELF file nor a Mach-O or universal file";
}

std::string sentence(const std::string &reason) {
    return reason.empty() ? reason : reason + ".";
}

std::string aboutFile(const std::string &path, const std::string &reason) {
    return "The file " + quoted(path) + " cannot be read as an object file: " + sentence(reason);
}

} // namespace

std::string formatName(Format format) {
    return format == Format::Elf ? "ELF" : "Mach-O";
}

Description describeObjectData(std::string_view data) {
    Description description;
    std::vector<SliceBytes> slices;
    if (auto problem = readSlices(data, description.universal, slices))
        description.problem = sentence(*problem);
    for (const auto &each : slices)
        description.slices.push_back(each.slice);
    return description;
}

Description describeObjectFile(const std::string &path) {
    std::string contents;
    if (auto problem = readFile(path, contents))
        return Description{false, {}, problem};
    Description description;
    std::vector<SliceBytes> slices;
    if (auto problem = readSlices(contents, description.universal, slices))
        description.problem = aboutFile(path, *problem);
    for (const auto &each : slices)
        description.slices.push_back(each.slice);
    return description;
}

bool SymbolSearch::exportedByEvery() const {
    if (problem || slices.empty())
        return false;
    for (const auto &each : slices)
        if (!each.exported)
            return false;
    return true;
}

bool SymbolSearch::exportedForThisMachine() const {
    if (problem)
        return false;
    for (const auto &each : slices)
        if (each.exported && isForThisMachine(each.slice))
            return true;
    return false;
}

namespace {

std::optional<std::string> searchSlices(std::string_view data, const std::string &name,
                                        SymbolSearch &search) {
    bool universal = false;
    std::vector<SliceBytes> slices;
    std::optional<std::string> problem = readSlices(data, universal, slices);
    for (const auto &each : slices) {
        try {
            const bool exported = each.slice.format == Format::Elf
                                      ? elf::exports(each.bytes, name)
                                      : mach_o::exports(each.bytes, name);
            search.slices.push_back({each.slice, exported});
        } catch (const MalformedObject &failure) {
            const std::string reason = failure.what();
            return universal ? "its " + each.slice.architecture + " slice: " + reason : reason;
        }
    }
    return problem;
}

} // namespace

SymbolSearch exportsSymbolInData(std::string_view data, const std::string &name) {
    SymbolSearch search;
    if (auto problem = searchSlices(data, name, search))
        search.problem = sentence(*problem);
    return search;
}

SymbolSearch exportsSymbol(const std::string &path, const std::string &name) {
    SymbolSearch search;
    std::string contents;
    if (auto problem = readFile(path, contents)) {
        search.problem = problem;
        return search;
    }
    if (auto problem = searchSlices(contents, name, search))
        search.problem = aboutFile(path, *problem);
    return search;
}

namespace {

#if defined(__APPLE__)
constexpr Format kThisFormat = Format::MachO;
#else
constexpr Format kThisFormat = Format::Elf;
#endif

// This machine's architecture in each format's words.
struct MachineNames {
    const char *elf;
    const char *machO;
};

constexpr MachineNames kThisMachine =
#if defined(__x86_64__) && defined(__ILP32__)
    {"x32", ""};
#elif defined(__x86_64__)
    {"x86_64", "x86_64"};
#elif defined(__aarch64__) && defined(__AARCH64EB__)
    {"aarch64_be", ""};
#elif defined(__aarch64__)
    {"aarch64", "arm64"};
#elif defined(__i386__)
    {"i386", "i386"};
#elif defined(__arm__) && defined(__ARMEB__)
    {"armeb", ""};
#elif defined(__arm__)
    {"arm", "armv7"};
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    {"ppc64le", ""};
#elif defined(__powerpc64__)
    {"ppc64", "ppc64"};
#elif defined(__s390x__)
    {"s390x", ""};
#elif defined(__riscv) && __riscv_xlen == 64
    {"riscv64", ""};
#elif defined(__loongarch64)
    {"loongarch64", ""};
#else
    {"", ""};
#endif

} // namespace

std::string thisMachineArchitecture() {
    return kThisFormat == Format::Elf ? kThisMachine.elf : kThisMachine.machO;
}

Machine thisMachine() {
    return {kThisFormat, thisMachineArchitecture()};
}

bool runsOn(const Slice &slice, const Machine &machine) {
    if (slice.format != machine.format || machine.architecture.empty())
        return false;
    const std::string &name = slice.architecture;
    if (name == machine.architecture)
        return true;
    return slice.format == Format::MachO &&
           ((machine.architecture == "x86_64" && name == "x86_64h") ||
            (machine.architecture == "arm64" && name == "arm64e"));
}

bool isForThisMachine(const Slice &slice) {
    return runsOn(slice, thisMachine());
}

bool isForThisMachine(const Description &description) {
    for (const Slice &slice : description.slices)
        if (isForThisMachine(slice))
            return true;
    return false;
}

std::string platformSummary(const std::vector<Slice> &slices) {
    std::vector<std::pair<std::string, std::string>> groups; // platform, architectures
    for (const Slice &slice : slices) {
        auto group = groups.begin();
        while (group != groups.end() && group->first != slice.platform)
            ++group;
        if (group == groups.end())
            groups.emplace_back(slice.platform, slice.architecture);
        else
            group->second += ", " + slice.architecture;
    }
    std::string summary;
    for (const auto &[platform, architectures] : groups)
        summary += (summary.empty() ? "" : "; ") + platform + " (" + architectures + ")";
    return summary;
}

} // namespace object_file
