#include "formats/object_file/elf_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace object_file::elf {

namespace {

constexpr std::uint8_t kClass32 = 1, kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1, kBigEndian = 2;
constexpr std::uint32_t kDynamicSymbols = 11; // SHT_DYNSYM
constexpr std::uint16_t kUndefinedSection = 0;
constexpr std::uint16_t kExtendedSectionCount = 0;
constexpr std::uint32_t kLoadable = 1, kDynamic = 2; // PT_LOAD, PT_DYNAMIC
constexpr std::uint64_t kDtNull = 0, kDtHash = 4, kDtNames = 5, kDtSymbols = 6, kDtNamesSize = 10,
                        kDtSymbolSize = 11, kDtGnuHash = 0x6ffffef5;

struct Header {
    ByteView bytes;
    bool is64Bit;
};

Header readHeader(std::string_view data) {
    if (data.size() < 16)
        malformed("the ELF header is cut off");
    const auto fileClass = static_cast<std::uint8_t>(data[4]);
    const auto byteOrder = static_cast<std::uint8_t>(data[5]);
    if (fileClass != kClass32 && fileClass != kClass64)
        malformed("the ELF class " + std::to_string(fileClass) + " is neither 32 nor 64 bits");
    if (byteOrder != kLittleEndian && byteOrder != kBigEndian)
        malformed("the ELF byte order " + std::to_string(byteOrder) + " is unknown");
    Header header{ByteView(data, byteOrder == kBigEndian), fileClass == kClass64};
    if (header.bytes.size() < (header.is64Bit ? 64u : 52u))
        malformed("the ELF header is cut off");
    return header;
}

std::string machineName(std::uint16_t machine, bool is64Bit, bool bigEndian) {
    switch (machine) {
    case 3:
        return "i386";
    case 62:
        return is64Bit ? "x86_64" : "x32";
    case 183:
        return bigEndian ? "aarch64_be" : "aarch64";
    case 40:
        return bigEndian ? "armeb" : "arm";
    case 20:
        return "ppc";
    case 21:
        return bigEndian ? "ppc64" : "ppc64le";
    case 22:
        return is64Bit ? "s390x" : "s390";
    case 8:
        return std::string(is64Bit ? "mips64" : "mips") + (bigEndian ? "" : "el");
    case 243:
        return is64Bit ? "riscv64" : "riscv32";
    case 258:
        return "loongarch64";
    case 2:
        return "sparc";
    case 43:
        return "sparc64";
    case 50:
        return "ia64";
    default:
        return "ELF machine " + std::to_string(machine);
    }
}

std::string systemName(std::uint8_t osAbi) {
    switch (osAbi) {
    case 0: // System V: what Linux's toolchains write
    case 3:
        return "Linux";
    case 2:
        return "NetBSD";
    case 6:
        return "Solaris";
    case 9:
        return "FreeBSD";
    case 12:
        return "OpenBSD";
    default:
        return "ELF OS ABI " + std::to_string(osAbi);
    }
}

std::uint64_t sectionHeaderOffset(const Header &header) {
    return header.is64Bit ? header.bytes.u64(40) : header.bytes.u32(32);
}

struct Section {
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
    std::uint64_t entrySize = 0;
};

class SectionTable {
  public:
    explicit SectionTable(const Header &header) : bytes_(header.bytes), is64Bit_(header.is64Bit) {
        const ByteView &b = bytes_;
        offset_ = sectionHeaderOffset(header);
        entrySize_ = b.u16(is64Bit_ ? 58 : 46);
        count_ = b.u16(is64Bit_ ? 60 : 48);
        if (entrySize_ < (is64Bit_ ? 64u : 40u))
            malformed("the ELF section header size " + std::to_string(entrySize_) +
                      " is too small");
        // More sections than the header can count: the first entry holds the count.
        if (count_ == kExtendedSectionCount)
            count_ = section(0).size;
        if (count_ > bytes_.size() / entrySize_ || !bytes_.contains(offset_, count_ * entrySize_))
            malformed("the ELF section headers lie outside the file");
    }

    std::uint64_t count() const { return count_; }

    Section section(std::uint64_t index) const {
        const std::uint64_t at = offset_ + index * entrySize_;
        if (!bytes_.contains(at, entrySize_))
            malformed("the ELF section headers lie outside the file");
        const ByteView &b = bytes_;
        if (is64Bit_)
            return {b.u32(at + 4), b.u64(at + 24), b.u64(at + 32), b.u32(at + 40), b.u64(at + 56)};
        return {b.u32(at + 4), b.u32(at + 16), b.u32(at + 20), b.u32(at + 24), b.u32(at + 36)};
    }

  private:
    ByteView bytes_;
    bool is64Bit_;
    std::uint64_t offset_ = 0;
    std::uint64_t entrySize_ = 0;
    std::uint64_t count_ = 0;
};

bool isExportedDefinition(std::uint8_t info, std::uint8_t other, std::uint16_t sectionIndex) {
    const unsigned binding = info >> 4;
    const unsigned visibility = other & 0x3u;
    const bool globalOrWeak = binding == 1 || binding == 2 || binding == 10; // GNU unique
    const bool visible = visibility == 0 || visibility == 3;                 // default, protected
    return globalOrWeak && visible && sectionIndex != kUndefinedSection;
}

struct SymbolTable {
    ByteView symbols;
    std::uint64_t entrySize;
    std::uint64_t count;
    ByteView names;
};

std::uint64_t symbolSize(const Header &header) {
    return header.is64Bit ? 24 : 16;
}

SymbolTable symbolTable(const Header &header, std::uint64_t at, std::uint64_t entrySize,
                        std::uint64_t count, const ByteView &names) {
    if (entrySize < symbolSize(header))
        malformed("the ELF dynamic symbol size " + std::to_string(entrySize) + " is too small");
    if (count > header.bytes.size() / entrySize)
        malformed("the ELF dynamic symbols lie outside the file");
    return {header.bytes.sub(at, count * entrySize, "the ELF dynamic symbols"), entrySize, count,
            names};
}

std::optional<SymbolTable> dynamicSymbolsBySections(const Header &header,
                                                    const SectionTable &sections) {
    for (std::uint64_t index = 0; index < sections.count(); ++index) {
        const Section table = sections.section(index);
        if (table.type != kDynamicSymbols)
            continue;
        if (table.entrySize == 0)
            malformed("the ELF dynamic symbol size 0 is too small");
        if (table.link >= sections.count())
            malformed("the ELF dynamic symbols name a string table that does not exist");
        const Section strings = sections.section(table.link);
        const ByteView names =
            header.bytes.sub(strings.offset, strings.size, "the ELF dynamic symbol names");
        return symbolTable(header, table.offset, table.entrySize, table.size / table.entrySize,
                           names);
    }
    return std::nullopt;
}

struct Segment {
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t address = 0;
    std::uint64_t fileSize = 0;
};

class SegmentTable {
  public:
    explicit SegmentTable(const Header &header) : bytes_(header.bytes), is64Bit_(header.is64Bit) {
        const ByteView &b = bytes_;
        offset_ = is64Bit_ ? b.u64(32) : b.u32(28);
        entrySize_ = b.u16(is64Bit_ ? 54 : 42);
        count_ = offset_ == 0 ? 0 : b.u16(is64Bit_ ? 56 : 44);
        if (count_ == 0)
            return;
        if (entrySize_ < (is64Bit_ ? 56u : 32u))
            malformed("the ELF program header size " + std::to_string(entrySize_) +
                      " is too small");
        if (count_ > bytes_.size() / entrySize_ || !bytes_.contains(offset_, count_ * entrySize_))
            malformed("the ELF program headers lie outside the file");
    }

    std::uint64_t count() const { return count_; }

    Segment segment(std::uint64_t index) const {
        const std::uint64_t at = offset_ + index * entrySize_;
        const ByteView &b = bytes_;
        if (is64Bit_)
            return {b.u32(at), b.u64(at + 8), b.u64(at + 16), b.u64(at + 32)};
        return {b.u32(at), b.u32(at + 4), b.u32(at + 8), b.u32(at + 16)};
    }

    // Where in the file a loaded address lies.
    std::uint64_t fileOffset(std::uint64_t address, const char *what) const {
        for (std::uint64_t index = 0; index < count_; ++index) {
            const Segment s = segment(index);
            if (s.type == kLoadable && address >= s.address && address - s.address < s.fileSize)
                return s.offset + (address - s.address);
        }
        malformed(std::string(what) + " lie in no loaded part of the ELF file");
    }

  private:
    ByteView bytes_;
    bool is64Bit_;
    std::uint64_t offset_ = 0;
    std::uint64_t entrySize_ = 0;
    std::uint64_t count_ = 0;
};

// The number of dynamic symbols by the GNU hash table at `at`: past the highest
// symbol a bucket starts at, its chain runs to the entry whose lowest bit is set.
std::uint64_t gnuHashSymbolCount(const Header &header, std::uint64_t at) {
    const ByteView &b = header.bytes;
    const std::uint64_t buckets = b.u32(at);
    const std::uint64_t firstHashed = b.u32(at + 4);
    const std::uint64_t bloomWords = b.u32(at + 8);
    const std::uint64_t bucketsAt = at + 16 + bloomWords * (header.is64Bit ? 8 : 4);
    if (!b.contains(bucketsAt, buckets * 4))
        malformed("the ELF GNU hash table lies outside the file");
    std::uint64_t highest = 0;
    for (std::uint64_t bucket = 0; bucket < buckets; ++bucket)
        highest = std::max<std::uint64_t>(highest, b.u32(bucketsAt + bucket * 4));
    if (highest < firstHashed)
        return firstHashed;
    const std::uint64_t chainsAt = bucketsAt + buckets * 4;
    // Each step reads the next word of the file, so the walk ends at the file's end.
    for (std::uint64_t index = highest;; ++index)
        if ((b.u32(chainsAt + (index - firstHashed) * 4) & 1u) != 0)
            return index + 1;
}

// The dynamic symbols as the loader finds them: through the dynamic segment's
// entries, their count from a hash table.
std::optional<SymbolTable> dynamicSymbolsBySegment(const Header &header) {
    const SegmentTable segments(header);
    std::optional<Segment> dynamic;
    for (std::uint64_t index = 0; index < segments.count() && !dynamic; ++index)
        if (const Segment s = segments.segment(index); s.type == kDynamic)
            dynamic = s;
    if (!dynamic)
        return std::nullopt;
    const ByteView entries =
        header.bytes.sub(dynamic->offset, dynamic->fileSize, "the ELF dynamic section");
    const std::uint64_t entrySize = header.is64Bit ? 16 : 8;
    std::optional<std::uint64_t> symbols, names, namesSize, symbolEntrySize, hash, gnuHash;
    for (std::uint64_t at = 0; entries.contains(at, entrySize); at += entrySize) {
        const std::uint64_t tag = header.is64Bit ? entries.u64(at) : entries.u32(at);
        const std::uint64_t value = header.is64Bit ? entries.u64(at + 8) : entries.u32(at + 4);
        if (tag == kDtNull)
            break;
        if (tag == kDtSymbols)
            symbols = value;
        else if (tag == kDtNames)
            names = value;
        else if (tag == kDtNamesSize)
            namesSize = value;
        else if (tag == kDtSymbolSize)
            symbolEntrySize = value;
        else if (tag == kDtHash)
            hash = value;
        else if (tag == kDtGnuHash)
            gnuHash = value;
    }
    if (!symbols || !names)
        return std::nullopt;
    if (!namesSize)
        malformed("the ELF dynamic section gives no size for the symbol names");
    const ByteView nameBytes =
        header.bytes.sub(segments.fileOffset(*names, "the ELF dynamic symbol names"), *namesSize,
                         "the ELF dynamic symbol names");
    std::uint64_t count = 0;
    if (hash)
        count = header.bytes.u32(segments.fileOffset(*hash, "the ELF hash table") + 4);
    else if (gnuHash)
        count = gnuHashSymbolCount(header, segments.fileOffset(*gnuHash, "the ELF GNU hash table"));
    else
        malformed("the ELF dynamic section has no hash table to count its symbols by");
    return symbolTable(header, segments.fileOffset(*symbols, "the ELF dynamic symbols"),
                       symbolEntrySize.value_or(symbolSize(header)), count, nameBytes);
}

bool hasExport(const Header &header, const SymbolTable &table, const std::string &name) {
    // Entry 0 is the undefined symbol every table begins with.
    for (std::uint64_t entry = 1; entry < table.count; ++entry) {
        const std::uint64_t at = entry * table.entrySize;
        const std::uint32_t nameOffset = table.symbols.u32(at);
        const std::uint8_t info = table.symbols.u8(at + (header.is64Bit ? 4 : 12));
        const std::uint8_t other = table.symbols.u8(at + (header.is64Bit ? 5 : 13));
        const std::uint16_t sectionIndex = table.symbols.u16(at + (header.is64Bit ? 6 : 14));
        if (isExportedDefinition(info, other, sectionIndex) &&
            table.names.textIs(nameOffset, name, "an ELF symbol name"))
            return true;
    }
    return false;
}

} // namespace

bool hasMagic(std::string_view data) {
    return data.size() >= 4 && data.substr(0, 4) == std::string_view("\x7f"
                                                                     "ELF",
                                                                     4);
}

Slice describe(std::string_view data) {
    const Header header = readHeader(data);
    Slice slice;
    slice.format = Format::Elf;
    slice.is64Bit = header.is64Bit;
    slice.bigEndian = header.bytes.bigEndian();
    slice.architecture = machineName(header.bytes.u16(18), slice.is64Bit, slice.bigEndian);
    slice.platform = systemName(header.bytes.u8(7));
    constexpr std::uint16_t kSharedObject = 3; // ET_DYN
    slice.library = header.bytes.u16(16) == kSharedObject;
    slice.size = data.size();
    return slice;
}

bool exports(std::string_view data, const std::string &name) {
    const Header header = readHeader(data);
    std::optional<SymbolTable> table;
    if (sectionHeaderOffset(header) != 0)
        table = dynamicSymbolsBySections(header, SectionTable(header));
    // A file stripped of its section headers still has what the loader reads.
    if (!table)
        table = dynamicSymbolsBySegment(header);
    // No dynamic symbols at all: a static executable, which exports nothing.
    return table && hasExport(header, *table, name);
}

} // namespace object_file::elf
