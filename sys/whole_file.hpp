// Reading a small file (a configuration file, an Info.plist, a strings file) in one go,
// within a limit that fits the file: a file in someone else's bundle may be a FIFO, a
// link to a device or a sparse file of gigabytes, and none of them may stall the reader
// or take the machine's memory.
#pragma once

#include <cstddef>
#include <string>

namespace sys {

struct WholeFile {
    enum class Status {
        Read,       // `bytes` holds the whole file (or its start, for readFileStart)
        Missing,    // nothing at the path, or a component of it is not a folder
        Unreadable, // something is there but cannot be read as a file, or is too large
    };
    Status status = Status::Read;
    std::string bytes;
    // Why the file was not read, fit to follow a colon: strerror's text, "Not a regular
    // file" for a FIFO or device, or "File too large (over the limit of 16 MiB)". Set
    // for Missing as well as for Unreadable.
    std::string reason;
    // readFileStart only: the file goes on past the bytes read.
    bool cutShort = false;

    bool read() const { return status == Status::Read; }
};

// The bytes of the regular file at `path` (links followed), refused as Unreadable when
// it holds more than `limit` bytes. A folder is unreadable ("Is a directory"), and so
// is a FIFO or device: the file is opened without blocking and never read from unless
// it is a regular file, so a pipe in a file's place cannot stall the reader. A file
// that says it is larger than the limit is not read at all; one that grows while it is
// read is read no further than the limit.
WholeFile readWholeFile(const std::string &path, std::size_t limit);

// The first `length` bytes of the regular file at `path`, or all of it when it is
// shorter (then `cutShort` is false). For a file whose part the caller needs comes
// first, such as a runtime's release file; the same checks as readWholeFile.
WholeFile readFileStart(const std::string &path, std::size_t length);

// A limit as a reader names it: "16 MiB", "64 KiB" or "1000 bytes".
std::string sizeLimitText(std::size_t limit);

} // namespace sys
