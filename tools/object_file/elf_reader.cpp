#include "tools/object_file/elf_reader.hpp"

#include <cstdint>

namespace object_file::elf {

namespace {

constexpr std::uint8_t kClass32 = 1, kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1, kBigEndian = 2;
constexpr std::uint32_t kDynamicSymbols = 11; // SHT_DYNSYM
constexpr std::uint16_t kUndefinedSection = 0;
constexpr std::uint16_t kExtendedSectionCount = 0;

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
        offset_ = is64Bit_ ? b.u64(40) : b.u32(32);
        entrySize_ = b.u16(is64Bit_ ? 58 : 46);
        count_ = b.u16(is64Bit_ ? 60 : 48);
        if (offset_ == 0)
            malformed("the ELF file has no section headers to find its dynamic symbols by");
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
    slice.size = data.size();
    return slice;
}

bool exports(std::string_view data, const std::string &name) {
    const Header header = readHeader(data);
    const SectionTable sections(header);
    const std::uint64_t symbolSize = header.is64Bit ? 24 : 16;
    for (std::uint64_t index = 0; index < sections.count(); ++index) {
        const Section table = sections.section(index);
        if (table.type != kDynamicSymbols)
            continue;
        if (table.entrySize < symbolSize)
            malformed("the ELF dynamic symbol size " + std::to_string(table.entrySize) +
                      " is too small");
        if (table.link >= sections.count())
            malformed("the ELF dynamic symbols name a string table that does not exist");
        const Section strings = sections.section(table.link);
        const ByteView symbols =
            header.bytes.sub(table.offset, table.size, "the ELF dynamic symbols");
        const ByteView names =
            header.bytes.sub(strings.offset, strings.size, "the ELF dynamic symbol names");
        const std::uint64_t count = table.size / table.entrySize;
        // Entry 0 is the undefined symbol every table begins with.
        for (std::uint64_t entry = 1; entry < count; ++entry) {
            const std::uint64_t at = entry * table.entrySize;
            const std::uint32_t nameOffset = symbols.u32(at);
            const std::uint8_t info = symbols.u8(at + (header.is64Bit ? 4 : 12));
            const std::uint8_t other = symbols.u8(at + (header.is64Bit ? 5 : 13));
            const std::uint16_t sectionIndex = symbols.u16(at + (header.is64Bit ? 6 : 14));
            if (isExportedDefinition(info, other, sectionIndex) &&
                names.text(nameOffset, "an ELF symbol name") == name)
                return true;
        }
        return false;
    }
    return false; // no dynamic symbol table: a static executable, which exports nothing
}

} // namespace object_file::elf
