// Reads what an object file is for without loading it: ELF (32 and 64 bits, either
// byte order), Mach-O (32 and 64 bits) and universal files holding several Mach-O
// slices. Only the file's bytes are read; nothing in it is mapped, loaded or run, so a
// hostile file can be looked at safely. Every read is bounds-checked, and a file that
// cannot be read (truncated, sizes and offsets that point outside it, loops in its
// tables) yields a problem text, never a crash or a hang.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace object_file {

enum class Format { Elf, MachO };

// "ELF" or "Mach-O".
std::string formatName(Format format);

// One architecture in the file: the whole file for ELF and thin Mach-O files, one
// slice of a universal file.
struct Slice {
    Format format = Format::Elf;
    std::string architecture; // in the format's own words: x86_64, aarch64, arm64, i386, …
    std::string platform;     // Linux, FreeBSD, … for ELF; macOS, iOS, … for Mach-O
    bool is64Bit = false;
    bool bigEndian = false;
    // A library a program loads at run time (System.loadLibrary): an ELF shared object,
    // a Mach-O dynamic library or loadable bundle. A position-independent ELF program
    // is a shared object too.
    bool library = false;
    std::uint64_t offset = 0; // where the slice starts in the file
    std::uint64_t size = 0;
};

struct Description {
    bool universal = false;
    std::vector<Slice> slices; // the slices read before any problem
    std::optional<std::string> problem;
};

// What the file at `path` is. A file that is not a regular file, cannot be read, or is
// no object file of these formats is a problem naming the file.
Description describeObjectFile(const std::string &path);
// The same for bytes already read; the problem does not name a file.
Description describeObjectData(std::string_view data);

struct SliceExport {
    Slice slice;
    bool exported = false;
};

struct SymbolSearch {
    std::vector<SliceExport> slices; // the slices read before any problem
    std::optional<std::string> problem;

    // Both are false for a file with a problem, even when the slices read before it
    // export the symbol: the file as a whole is not sound.
    // Whether the file has slices and every one exports the symbol.
    bool exportedByEvery() const;
    // Whether a slice meant for this machine exports it.
    bool exportedForThisMachine() const;
};

// Whether each slice of the file exports the C symbol `name` ("JLI_Launch"; Mach-O
// spells it with a leading underscore, added here). ELF: a defined global or weak
// entry of the dynamic symbol table with default or protected visibility. Mach-O: the
// export trie when the file has one (it is what the dynamic loader uses), otherwise an
// external defined entry of the symbol table.
SymbolSearch exportsSymbol(const std::string &path, const std::string &name);
SymbolSearch exportsSymbolInData(std::string_view data, const std::string &name);

// A machine as the object formats name it: its system's object format and its
// architecture in that format's words (arm64 for a Mach-O slice, aarch64 for ELF).
struct Machine {
    Format format = Format::Elf;
    std::string architecture;
};
// The machine this process runs as: a Mac's x86_64 process (under Rosetta, too) is an
// x86_64 one, whatever the processor.
Machine thisMachine();
// Whether a slice runs on the machine: its format and architecture, or a variant of
// that architecture the machine runs (x86_64h on x86_64, arm64e on arm64).
bool runsOn(const Slice &slice, const Machine &machine);

// Whether a slice can run here: the object format of this system and this machine's
// architecture (an ELF x86_64 slice on x86_64 Linux).
bool isForThisMachine(const Slice &slice);
bool isForThisMachine(const Description &description);
// This machine's architecture in this system's object format's words.
std::string thisMachineArchitecture();

// "macOS (arm64, x86_64)", "Linux (x86_64)", one group per platform in slice order.
std::string platformSummary(const std::vector<Slice> &slices);

} // namespace object_file
