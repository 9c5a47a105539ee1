#include "formats/object_file/mach_o_reader.hpp"

#include <cstdint>
#include <cstdio>
#include <unordered_set>

namespace object_file::mach_o {

namespace {

constexpr std::uint32_t kMagic32 = 0xfeedface, kMagic64 = 0xfeedfacf;
constexpr std::uint32_t kMagic32Swapped = 0xcefaedfe, kMagic64Swapped = 0xcffaedfe;
constexpr std::uint32_t kUniversalMagic = 0xcafebabe, kUniversal64Magic = 0xcafebabf;
// A Java class file begins with the universal magic too, followed by its version
// (45 and up) where a universal file has its slice count: no real universal file
// holds this many slices.
constexpr std::uint32_t kMostSlices = 32;

constexpr std::uint32_t kAbi64 = 0x01000000, kAbi64On32 = 0x02000000;
constexpr std::uint32_t kCpuX86 = 7, kCpuArm = 12, kCpuPowerPc = 18;

constexpr std::uint32_t kSymbolTable = 0x2;            // LC_SYMTAB
constexpr std::uint32_t kDyldInfo = 0x22;              // LC_DYLD_INFO
constexpr std::uint32_t kDyldInfoOnly = 0x80000022;    // LC_DYLD_INFO_ONLY
constexpr std::uint32_t kDyldExportsTrie = 0x80000033; // LC_DYLD_EXPORTS_TRIE
constexpr std::uint32_t kBuildVersion = 0x32;          // LC_BUILD_VERSION
constexpr std::uint32_t kMinMacOS = 0x24, kMinIOS = 0x25, kMinTvOS = 0x2f, kMinWatchOS = 0x30;

struct Header {
    ByteView bytes;
    bool is64Bit;
    std::uint32_t cpuType;
    std::uint32_t cpuSubtype;
};

std::uint32_t littleEndianMagic(std::string_view data) {
    return ByteView(data, false).u32(0);
}

Header readHeader(std::string_view data) {
    if (data.size() < 4)
        malformed("the Mach-O header is cut off");
    const std::uint32_t magic = littleEndianMagic(data);
    const bool bigEndian = magic == kMagic32Swapped || magic == kMagic64Swapped;
    const bool is64Bit = magic == kMagic64 || magic == kMagic64Swapped;
    if (!bigEndian && magic != kMagic32 && magic != kMagic64)
        malformed("the slice is not a Mach-O file");
    const ByteView bytes(data, bigEndian);
    if (bytes.size() < (is64Bit ? 32u : 28u))
        malformed("the Mach-O header is cut off");
    return {bytes, is64Bit, bytes.u32(4), bytes.u32(8)};
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

std::string cpuName(std::uint32_t type, std::uint32_t subtype) {
    const std::uint32_t sub = subtype & 0x00ffffffu; // less the capability bits
    switch (type) {
    case kCpuX86:
        return "i386";
    case kCpuX86 | kAbi64:
        return sub == 8 ? "x86_64h" : "x86_64";
    case kCpuArm:
        switch (sub) {
        case 6:
            return "armv6";
        case 9:
            return "armv7";
        case 11:
            return "armv7s";
        case 12:
            return "armv7k";
        default:
            return "arm";
        }
    case kCpuArm | kAbi64:
        return sub == 2 ? "arm64e" : "arm64";
    case kCpuArm | kAbi64On32:
        return "arm64_32";
    case kCpuPowerPc:
        return "ppc";
    case kCpuPowerPc | kAbi64:
        return "ppc64";
    default:
        return "CPU type " + hex(type);
    }
}

std::string platformName(std::uint32_t platform) {
    static const char *const names[] = {nullptr,
                                        "macOS",
                                        "iOS",
                                        "tvOS",
                                        "watchOS",
                                        "bridgeOS",
                                        "Mac Catalyst",
                                        "iOS Simulator",
                                        "tvOS Simulator",
                                        "watchOS Simulator",
                                        "DriverKit",
                                        "visionOS",
                                        "visionOS Simulator"};
    if (platform > 0 && platform < std::size(names))
        return names[platform];
    return "Apple platform " + std::to_string(platform);
}

struct LoadCommand {
    std::uint32_t command;
    ByteView bytes; // the whole command, its first 8 bytes included
};

// Calls `visit` with each load command, each checked to lie inside the area the
// header gives them, until it returns false. Each command is at least 8 bytes long,
// so the walk always moves on and ends; none is kept, so a file of many tiny
// commands costs no memory.
template <typename Visit> void forEachLoadCommand(const Header &header, Visit visit) {
    const ByteView &b = header.bytes;
    const std::uint32_t count = b.u32(16);
    const std::uint64_t areaSize = b.u32(20);
    const std::uint64_t start = header.is64Bit ? 32 : 28;
    const ByteView area = b.sub(start, areaSize, "the Mach-O load commands");
    std::uint64_t at = 0;
    for (std::uint32_t index = 0; index < count; ++index) {
        if (!area.contains(at, 8))
            malformed("the Mach-O load commands run past their area");
        const std::uint32_t command = area.u32(at);
        const std::uint32_t size = area.u32(at + 4);
        if (size < 8)
            malformed("a Mach-O load command has a size of " + std::to_string(size));
        if (!visit(LoadCommand{command, area.sub(at, size, "a Mach-O load command")}))
            return;
        at += size;
    }
}

std::uint32_t field(const LoadCommand &command, std::uint64_t offset) {
    if (!command.bytes.contains(offset, 4))
        malformed("a Mach-O load command is too short for its kind");
    return command.bytes.u32(offset);
}

Slice describeThin(const Header &header) {
    Slice slice;
    slice.format = Format::MachO;
    slice.is64Bit = header.is64Bit;
    slice.bigEndian = header.bytes.bigEndian();
    slice.architecture = cpuName(header.cpuType, header.cpuSubtype);
    slice.size = header.bytes.size();
    constexpr std::uint32_t kDynamicLibrary = 6; // MH_DYLIB
    constexpr std::uint32_t kLoadableBundle = 8; // MH_BUNDLE, as .jnilib files often are
    const std::uint32_t fileType = header.bytes.u32(12);
    slice.library = fileType == kDynamicLibrary || fileType == kLoadableBundle;
    std::optional<std::string> platform;
    // Every command is walked, so that a broken one is found here already.
    forEachLoadCommand(header, [&](const LoadCommand &command) {
        if (platform)
            return true;
        switch (command.command) {
        case kBuildVersion:
            platform = platformName(field(command, 8));
            break;
        case kMinMacOS:
            platform = "macOS";
            break;
        case kMinIOS:
            platform = "iOS";
            break;
        case kMinTvOS:
            platform = "tvOS";
            break;
        case kMinWatchOS:
            platform = "watchOS";
            break;
        default:
            break;
        }
        return true;
    });
    // Files from before the platform was recorded were all for the Mac.
    slice.platform = platform.value_or("macOS");
    return slice;
}

// Follows the export trie from its root along `symbol`; each node is visited at most
// once, so a trie whose edges loop back ends with a problem instead of a hang.
bool trieHasTerminal(const ByteView &trie, std::string_view symbol) {
    std::unordered_set<std::uint64_t> visited;
    std::uint64_t node = 0;
    while (true) {
        if (!visited.insert(node).second)
            malformed("the Mach-O export trie loops");
        std::uint64_t at = node;
        const std::uint64_t terminalSize = trie.uleb128(at);
        if (symbol.empty())
            return terminalSize != 0;
        if (!trie.contains(at, terminalSize))
            malformed("a node of the Mach-O export trie runs past the trie");
        at += terminalSize;
        const std::uint8_t children = trie.u8(at++);
        std::optional<std::uint64_t> next;
        for (unsigned child = 0; child < children && !next; ++child) {
            const std::string_view edge = trie.text(at, "an edge of the Mach-O export trie");
            at += edge.size() + 1;
            const std::uint64_t target = trie.uleb128(at);
            if (!edge.empty() && symbol.starts_with(edge)) {
                next = target;
                symbol.remove_prefix(edge.size());
            }
        }
        if (!next)
            return false;
        node = *next;
    }
}

bool symbolTableHas(const Header &header, const LoadCommand &command, std::string_view symbol) {
    const std::uint64_t symbolsAt = field(command, 8);
    const std::uint64_t count = field(command, 12);
    const std::uint64_t namesAt = field(command, 16);
    const std::uint64_t namesSize = field(command, 20);
    const std::uint64_t entrySize = header.is64Bit ? 16 : 12;
    if (count > header.bytes.size() / entrySize)
        malformed("the Mach-O symbol table lies outside the file");
    const ByteView symbols =
        header.bytes.sub(symbolsAt, count * entrySize, "the Mach-O symbol table");
    const ByteView names = header.bytes.sub(namesAt, namesSize, "the Mach-O symbol names");
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        const std::uint64_t at = entry * entrySize;
        const std::uint8_t type = symbols.u8(at + 4);
        const bool debugging = (type & 0xe0u) != 0;       // N_STAB
        const bool privateExternal = (type & 0x10u) != 0; // N_PEXT
        const bool external = (type & 0x01u) != 0;        // N_EXT
        const bool defined = (type & 0x0eu) != 0;         // not N_UNDF
        if (debugging || privateExternal || !external || !defined)
            continue;
        const std::uint32_t nameAt = symbols.u32(at);
        if (nameAt < names.size() && names.textIs(nameAt, symbol, "a Mach-O symbol name"))
            return true;
    }
    return false;
}

} // namespace

bool hasThinMagic(std::string_view data) {
    if (data.size() < 4)
        return false;
    const std::uint32_t magic = littleEndianMagic(data);
    return magic == kMagic32 || magic == kMagic64 || magic == kMagic32Swapped ||
           magic == kMagic64Swapped;
}

bool hasUniversalMagic(std::string_view data) {
    if (data.size() < 4)
        return false;
    const std::uint32_t magic = ByteView(data, true).u32(0);
    return magic == kUniversalMagic || magic == kUniversal64Magic;
}

void readSlices(std::string_view data, std::vector<SliceBytes> &slices) {
    if (!hasUniversalMagic(data)) {
        slices.push_back({describeThin(readHeader(data)), data});
        return;
    }
    const ByteView file(data, true);
    const bool wide = file.u32(0) == kUniversal64Magic;
    const std::uint32_t count = file.u32(4);
    if (count == 0)
        malformed("the universal file holds no architectures");
    if (count > kMostSlices)
        malformed("the universal file claims " + std::to_string(count) +
                  " architectures (a Java class file begins the same way)");
    const std::uint64_t entrySize = wide ? 32 : 20;
    for (std::uint32_t index = 0; index < count; ++index) {
        const std::uint64_t at = 8 + index * entrySize;
        const std::uint32_t cpuType = file.u32(at);
        const std::uint64_t offset = wide ? file.u64(at + 8) : file.u32(at + 8);
        const std::uint64_t size = wide ? file.u64(at + 16) : file.u32(at + 12);
        if (!file.contains(offset, size))
            malformed("architecture " + std::to_string(index + 1) +
                      " of the universal file lies outside the file");
        const std::string_view sliceData = data.substr(offset, size);
        if (hasUniversalMagic(sliceData))
            malformed("architecture " + std::to_string(index + 1) +
                      " of the universal file is itself a universal file");
        const Header header = readHeader(sliceData);
        if (header.cpuType != cpuType)
            malformed("architecture " + std::to_string(index + 1) +
                      " of the universal file is listed as " + cpuName(cpuType, 0) +
                      " but its header says " + cpuName(header.cpuType, header.cpuSubtype));
        Slice slice = describeThin(header);
        slice.offset = offset;
        slices.push_back({slice, sliceData});
    }
}

bool exports(std::string_view data, const std::string &name) {
    const Header header = readHeader(data);
    const std::string symbol = "_" + name;
    std::optional<LoadCommand> symbolTable;
    std::optional<ByteView> trie;
    forEachLoadCommand(header, [&](const LoadCommand &command) {
        if (command.command == kDyldInfo || command.command == kDyldInfoOnly) {
            if (field(command, 44) != 0)
                trie = header.bytes.sub(field(command, 40), field(command, 44),
                                        "the Mach-O export trie");
        } else if (command.command == kDyldExportsTrie) {
            if (field(command, 12) != 0)
                trie = header.bytes.sub(field(command, 8), field(command, 12),
                                        "the Mach-O export trie");
        } else if (command.command == kSymbolTable && !symbolTable) {
            symbolTable = command;
        }
        return !trie; // the first export trie answers
    });
    if (trie)
        return trieHasTerminal(*trie, symbol);
    return symbolTable && symbolTableHas(header, *symbolTable, symbol);
}

} // namespace object_file::mach_o
