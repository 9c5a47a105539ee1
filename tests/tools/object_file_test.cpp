// The object-file reader on small real files of each format (tests/tools/object_files,
// made by its `generate` script) and on damaged and hostile ones built from them.
#include "formats/object_file/object_file.hpp"
#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Optional;

namespace tools_test {
namespace {

const fs::path kFixtures = BL_TOOLS_OBJECT_FILES;

std::string fixture(const std::string &name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "ELF x86_64 Linux 64 LE", one such text per slice, joined by " | ".
std::string slicesText(const std::vector<object_file::Slice> &slices) {
    std::string text;
    for (const auto &slice : slices)
        text += std::string(text.empty() ? "" : " | ") + object_file::formatName(slice.format) +
                " " + slice.architecture + " " + slice.platform + " " +
                (slice.is64Bit ? "64" : "32") + " " + (slice.bigEndian ? "BE" : "LE");
    return text;
}

struct FixtureCase {
    const char *file;
    bool universal;
    const char *slices;
    bool exportsJliLaunch;
    bool library; // every slice a shared library
};

// Printed by its file, so that the test's listed name is the same in every build.
void PrintTo(const FixtureCase &c, std::ostream *out) {
    *out << c.file;
}

class ObjectFileFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(ObjectFileFixture, DescribesSlicesAndFindsExportedSymbolsOnly) {
    const FixtureCase &c = GetParam();
    const std::string path = (kFixtures / c.file).string();
    const object_file::Description description = object_file::describeObjectFile(path);
    EXPECT_EQ(description.problem, std::nullopt);
    EXPECT_EQ(description.universal, c.universal);
    EXPECT_EQ(slicesText(description.slices), c.slices);
    for (const object_file::Slice &slice : description.slices)
        EXPECT_EQ(slice.library, c.library) << slice.architecture;

    const object_file::SymbolSearch jli = object_file::exportsSymbol(path, "JLI_Launch");
    EXPECT_EQ(jli.problem, std::nullopt);
    EXPECT_EQ(jli.slices.size(), description.slices.size());
    EXPECT_EQ(jli.exportedByEvery(), c.exportsJliLaunch);
    // Every fixture exports `other`; `hidden` is file-local; the prefix of a name and
    // the name with the Mach-O underscore doubled are not the name.
    EXPECT_TRUE(object_file::exportsSymbol(path, "other").exportedByEvery());
    for (const char *absent : {"hidden", "JLI_Laun", "JLI_LaunchX", "_JLI_Launch", ""})
        EXPECT_FALSE(object_file::exportsSymbol(path, absent).exportedByEvery()) << absent;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ObjectFileFixture,
    testing::Values(
        FixtureCase{"libjli-x86_64.so", false, "ELF x86_64 Linux 64 LE", true, true},
        FixtureCase{"libjli-aarch64.so", false, "ELF aarch64 Linux 64 LE", true, true},
        FixtureCase{"libjli-i386.so", false, "ELF i386 Linux 32 LE", true, true},
        FixtureCase{"libjli-ppc.so", false, "ELF ppc Linux 32 BE", true, true},
        FixtureCase{"libjli-ppc64.so", false, "ELF ppc64 Linux 64 BE", true, true},
        FixtureCase{"libother-x86_64.so", false, "ELF x86_64 Linux 64 LE", false, true},
        FixtureCase{"libjli-x86_64.dylib", false, "Mach-O x86_64 macOS 64 LE", true, true},
        FixtureCase{"libother-x86_64.dylib", false, "Mach-O x86_64 macOS 64 LE", false, true},
        FixtureCase{"jli-i386.o", false, "Mach-O i386 macOS 32 LE", true, false},
        FixtureCase{"jli-universal.o", true, "Mach-O x86_64 macOS 64 LE | Mach-O arm64 macOS 64 LE",
                    true, false},
        FixtureCase{"jli-universal64.o", true,
                    "Mach-O x86_64 macOS 64 LE | Mach-O arm64 macOS 64 LE", true, false}),
    [](const auto &test) {
        std::string name = test.param.file;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(ObjectFile, TellsWhetherAFileIsForThisMachine) {
    const std::string here = object_file::thisMachineArchitecture();
    ASSERT_FALSE(here.empty());
    const auto forHere = [](const char *file) {
        return object_file::isForThisMachine(
            object_file::describeObjectFile((kFixtures / file).string()));
    };
    EXPECT_EQ(forHere("libjli-x86_64.so"), here == "x86_64");
    EXPECT_EQ(forHere("libjli-aarch64.so"), here == "aarch64");
    // A Mach-O file is never for a Linux machine, whatever its architecture.
    EXPECT_FALSE(forHere("libjli-x86_64.dylib"));
    EXPECT_FALSE(forHere("jli-universal.o"));
    // The real thing: this machine's shell, and the JDK's libjli exporting JLI_Launch.
    EXPECT_TRUE(object_file::isForThisMachine(object_file::describeObjectFile("/bin/sh")));
    const fs::path jli = "/usr/lib/jvm/java-17-openjdk-amd64/lib/libjli.so";
    if (!fs::exists(jli))
        GTEST_SKIP() << jli << " is not installed";
    EXPECT_TRUE(object_file::exportsSymbol(jli.string(), "JLI_Launch").exportedForThisMachine());
}

TEST(ObjectFile, SummarisesPlatformsInSliceOrder) {
    using object_file::Format;
    std::vector<object_file::Slice> slices = {{Format::MachO, "x86_64", "macOS"},
                                              {Format::MachO, "arm64", "macOS"},
                                              {Format::Elf, "aarch64", "Linux"}};
    EXPECT_EQ(object_file::platformSummary(slices), "macOS (x86_64, arm64); Linux (aarch64)");
}

// Files that are not object files, named as a library might be: each a problem that
// names the file, and none blocks (a FIFO with no writer would hang a plain open).
TEST(ObjectFile, RefusesWhatIsNoReadableObjectFile) {
    testing_support::TempDir temp;
    const fs::path &root = temp.path();
    std::ofstream(root / "text") << "#!/bin/sh\necho hello\n";
    std::ofstream empty(root / "empty");
    std::ofstream(root / "class") << std::string("\xca\xfe\xba\xbe\0\0\0\x3d", 8) << "rest";
    fs::create_directory(root / "folder");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    const std::pair<const char *, const char *> cases[] = {
        {"text", "neither an ELF file nor a Mach-O"},
        {"empty", "neither an ELF file nor a Mach-O"},
        {"class", "a Java class file begins the same way"},
        {"folder", "is not a regular file"},
        {"fifo", "is not a regular file"},
        {"missing", "cannot be opened: No such file or directory"},
    };
    for (const auto &[name, reason] : cases) {
        const std::string path = (root / name).string();
        const object_file::SymbolSearch search = object_file::exportsSymbol(path, "JLI_Launch");
        EXPECT_THAT(search.problem, Optional(HasSubstr(reason))) << name;
        EXPECT_THAT(search.problem, Optional(HasSubstr(path))) << name;
        EXPECT_FALSE(search.exportedByEvery()) << name;
        EXPECT_THAT(object_file::describeObjectFile(path).problem, Optional(HasSubstr(reason)))
            << name;
    }
}

// Every cut of every fixture: the tables lie at the ends of these files, so a cut
// file either yields a problem or, where the part still there answers, the whole
// file's answer. Never a crash (the sanitizer build checks every read).
TEST(ObjectFile, CutFilesAreProblemsNeverWrongAnswers) {
    for (const char *file :
         {"libjli-x86_64.so", "libjli-ppc.so", "libjli-ppc64.so", "libjli-x86_64.dylib",
          "jli-i386.o", "jli-universal.o", "jli-universal64.o"}) {
        const std::string whole = fixture(file);
        ASSERT_FALSE(whole.empty()) << file;
        for (std::size_t length = 0; length < whole.size(); ++length) {
            const std::string_view cut(whole.data(), length);
            const object_file::SymbolSearch search =
                object_file::exportsSymbolInData(cut, "JLI_Launch");
            if (!search.problem) {
                EXPECT_TRUE(search.exportedByEvery()) << file << " cut at " << length;
            }
            object_file::describeObjectData(cut);
        }
    }
}

void putU32(std::string &bytes, std::size_t at, std::uint32_t value, bool bigEndian = false) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + (bigEndian ? 3 - i : i)] = static_cast<char>(value >> (8 * i));
}
void putU16(std::string &bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value);
    bytes[at + 1] = static_cast<char>(value >> 8);
}
std::uint64_t getU64(const std::string &bytes, std::size_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes.data() + at, 8); // little-endian fixtures on a little-endian host
    return value;
}

// The section header of the x86_64 ELF fixture's dynamic symbol table.
std::size_t dynamicSymbolsHeader(const std::string &elf) {
    const std::uint64_t table = getU64(elf, 40);
    const std::uint16_t count = static_cast<std::uint16_t>(elf[60] | elf[61] << 8);
    for (std::size_t i = 0; i < count; ++i)
        if (elf[table + i * 64 + 4] == 11)
            return table + i * 64;
    ADD_FAILURE() << "no dynamic symbol table";
    return 0;
}

// The program header of the x86_64 ELF fixture's dynamic segment.
std::size_t dynamicSegmentHeader(const std::string &elf) {
    const std::uint64_t table = getU64(elf, 32);
    for (std::size_t i = 0; i < static_cast<unsigned char>(elf[56]); ++i)
        if (elf[table + i * 56] == 2)
            return table + i * 56;
    ADD_FAILURE() << "no dynamic segment";
    return 0;
}

// A thin 64-bit Mach-O file whose only load command points at an export trie.
std::string machOWithTrie(const std::string &trie) {
    std::string bytes(32 + 16, '\0');
    putU32(bytes, 0, 0xfeedfacf);
    putU32(bytes, 4, 0x01000007); // x86_64
    putU32(bytes, 12, 6);         // a dynamic library
    putU32(bytes, 16, 1);
    putU32(bytes, 20, 16);
    putU32(bytes, 32, 0x80000033);
    putU32(bytes, 36, 16);
    putU32(bytes, 40, static_cast<std::uint32_t>(bytes.size()));
    putU32(bytes, 44, static_cast<std::uint32_t>(trie.size()));
    return bytes + trie;
}

std::string trieText(std::initializer_list<int> bytes) {
    std::string text;
    for (int byte : bytes)
        text += static_cast<char>(byte);
    return text;
}

struct HostileCase {
    const char *name;
    std::function<std::string()> bytes;
    const char *problem; // nullptr: read, and JLI_Launch is not exported
};

void PrintTo(const HostileCase &c, std::ostream *out) {
    *out << c.name;
}

class HostileObjectFile : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileObjectFile, IsAProblemOrAPlainNo) {
    const HostileCase &c = GetParam();
    const std::string bytes = c.bytes();
    const object_file::SymbolSearch search = object_file::exportsSymbolInData(bytes, "JLI_Launch");
    if (c.problem)
        EXPECT_THAT(search.problem, Optional(HasSubstr(c.problem)));
    else
        EXPECT_EQ(search.problem, std::nullopt);
    EXPECT_FALSE(search.exportedByEvery());
}

std::string elfWith(const std::function<void(std::string &)> &change) {
    std::string elf = fixture("libjli-x86_64.so");
    change(elf);
    return elf;
}
std::string machOWith(const char *file, const std::function<void(std::string &)> &change) {
    std::string bytes = fixture(file);
    change(bytes);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileObjectFile,
    testing::Values(
        HostileCase{"ElfUnknownClass", [] { return elfWith([](auto &e) { e[4] = 3; }); },
                    "ELF class 3"},
        HostileCase{"ElfSectionHeadersPastTheEnd",
                    [] { return elfWith([](auto &e) { putU32(e, 40, 0x7fffffff); }); },
                    "section headers lie outside"},
        HostileCase{"ElfHugeSectionCount",
                    [] { return elfWith([](auto &e) { putU16(e, 60, 0xffff); }); },
                    "section headers lie outside"},
        HostileCase{"ElfTinySectionHeaderSize",
                    [] { return elfWith([](auto &e) { putU16(e, 58, 1); }); },
                    "section header size 1"},
        HostileCase{"ElfNeitherSectionsNorDynamicSegment",
                    [] {
                        return elfWith([](auto &e) {
                            putU32(e, 40, 0);
                            e[dynamicSegmentHeader(e)] = 1; // loadable, not dynamic
                        });
                    },
                    nullptr},
        HostileCase{"ElfDynamicSegmentPastTheEnd",
                    [] {
                        return elfWith([](auto &e) {
                            putU32(e, 40, 0);
                            putU32(e, dynamicSegmentHeader(e) + 8, 0x7ffffff0);
                        });
                    },
                    "too short for the ELF dynamic section"},
        HostileCase{"ElfDynamicSymbolsOutsideTheLoadedParts",
                    [] {
                        return elfWith([](auto &e) {
                            putU32(e, 40, 0);
                            const std::size_t dynamic = getU64(e, dynamicSegmentHeader(e) + 8);
                            for (std::size_t at = dynamic; getU64(e, at) != 0; at += 16)
                                if (getU64(e, at) == 6) // the symbols' address
                                    putU32(e, at + 8, 0x7ffffff0);
                        });
                    },
                    "lie in no loaded part"},
        HostileCase{"ElfSymbolsPastTheEnd",
                    [] {
                        return elfWith(
                            [](auto &e) { putU32(e, dynamicSymbolsHeader(e) + 24, 0x7ffffff0); });
                    },
                    "too short for the ELF dynamic symbols"},
        HostileCase{
            "ElfSymbolNamesInAMissingSection",
            [] { return elfWith([](auto &e) { putU32(e, dynamicSymbolsHeader(e) + 40, 999); }); },
            "does not exist"},
        HostileCase{
            "ElfZeroSymbolSize",
            [] { return elfWith([](auto &e) { putU32(e, dynamicSymbolsHeader(e) + 56, 0); }); },
            "dynamic symbol size 0"},
        HostileCase{"MachOZeroSizedLoadCommand",
                    [] { return machOWith("jli-i386.o", [](auto &m) { putU32(m, 28 + 4, 0); }); },
                    "a size of 0"},
        HostileCase{
            "MachOMoreLoadCommandsThanTheirArea",
            [] { return machOWith("jli-i386.o", [](auto &m) { putU32(m, 16, 0x7fffffff); }); },
            "run past their area"},
        HostileCase{
            "MachOLoadCommandAreaPastTheEnd",
            [] { return machOWith("jli-i386.o", [](auto &m) { putU32(m, 20, 0x7fffffff); }); },
            "too short for the Mach-O load commands"},
        HostileCase{"TrieEdgeBackToTheRoot",
                    [] {
                        return machOWithTrie(trieText({0, 1, '_', 0, 0}));
                    },
                    "export trie loops"},
        HostileCase{"TrieEdgeWithoutItsEnd",
                    [] {
                        return machOWithTrie(trieText({0, 1, '_', 'J'}));
                    },
                    "has no end"},
        HostileCase{"TrieTerminalPastTheTrie",
                    [] {
                        return machOWithTrie(trieText({0x7f, 0}));
                    },
                    "runs past the trie"},
        HostileCase{"TrieNumberTooLarge",
                    [] {
                        return machOWithTrie(trieText(
                            {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}));
                    },
                    "too large"},
        HostileCase{"TrieChildPastTheTrie",
                    [] {
                        return machOWithTrie(trieText({0, 1, '_', 0, 0x7f}));
                    },
                    "the file ends too early"},
        HostileCase{"TrieWithThePrefixOnly",
                    [] {
                        return machOWithTrie(trieText({0, 1, '_', 'J', 'L', 'I', '_', 0, 9, 0, 0}));
                    },
                    nullptr},
        HostileCase{"UniversalWithoutSlices",
                    [] { return std::string("\xca\xfe\xba\xbe\0\0\0\0", 8); },
                    "holds no architectures"},
        HostileCase{"UniversalSlicePastTheEnd",
                    [] {
                        return machOWith("jli-universal.o",
                                         [](auto &u) { putU32(u, 8 + 20 + 8, 0x7fff0000, true); });
                    },
                    "architecture 2 of the universal file lies outside"},
        HostileCase{
            "UniversalSliceListedAsAnotherMachine",
            [] { return machOWith("jli-universal.o", [](auto &u) { putU32(u, 8, 18, true); }); },
            "listed as ppc but its header says x86_64"},
        HostileCase{"UniversalInsideUniversal",
                    [] {
                        return machOWith("jli-universal.o", [](auto &u) {
                            std::uint32_t offset = 0;
                            for (std::size_t i = 0; i < 4; ++i)
                                offset = offset << 8 | static_cast<unsigned char>(u[16 + i]);
                            putU32(u, offset, 0xcafebabe, true);
                        });
                    },
                    "is itself a universal file"}),
    [](const auto &test) { return std::string(test.param.name); });

// A file stripped of its section headers still has the dynamic segment the loader
// reads, with a GNU or a System V hash table giving the number of symbols.
TEST(ObjectFile, FindsDynamicSymbolsWithoutSectionHeaders) {
    for (const char *file : {"libjli-x86_64.so", "libjli-aarch64.so", "libjli-i386.so",
                             "libjli-ppc.so", "libjli-ppc64.so", "libother-x86_64.so"}) {
        std::string elf = fixture(file);
        const bool is64Bit = elf[4] == 2;
        // e_shoff and e_shnum to 0, at their places for the file's class.
        const std::size_t offsetAt = is64Bit ? 40 : 32, countAt = is64Bit ? 60 : 48;
        std::fill_n(elf.begin() + static_cast<long>(offsetAt), is64Bit ? 8 : 4, '\0');
        std::fill_n(elf.begin() + static_cast<long>(countAt), 2, '\0');
        for (const char *name : {"JLI_Launch", "other", "hidden"}) {
            const object_file::SymbolSearch stripped = object_file::exportsSymbolInData(elf, name);
            EXPECT_EQ(stripped.problem, std::nullopt) << file << " " << name;
            EXPECT_EQ(
                stripped.exportedByEvery(),
                object_file::exportsSymbol((kFixtures / file).string(), name).exportedByEvery())
                << file << " " << name;
        }
    }
}

// A trie that spells the name across two edges is read to its terminal node.
TEST(ObjectFile, FollowsTheExportTrieAcrossEdges) {
    const std::string bytes =
        machOWithTrie(trieText({0, 1, '_', 'J', 'L', 'I', '_', 0,   9,     // root
                                0, 1, 'L', 'a', 'u', 'n', 'c', 'h', 0, 19, // at 9
                                2, 0, 0,   0})); // at 19: terminal, no children
    const object_file::SymbolSearch search = object_file::exportsSymbolInData(bytes, "JLI_Launch");
    EXPECT_EQ(search.problem, std::nullopt);
    EXPECT_TRUE(search.exportedByEvery());
    EXPECT_FALSE(object_file::exportsSymbolInData(bytes, "JLI_").exportedByEvery());
}

} // namespace
} // namespace tools_test
