// Reading a small file (a configuration file, an Info.plist, a strings file) in one go.
#pragma once

#include <string>

namespace sys {

struct WholeFile {
    enum class Status {
        Read,       // `bytes` holds the whole file
        Missing,    // nothing at the path, or a component of it is not a folder
        Unreadable, // something is there but cannot be read as a file
    };
    Status status = Status::Read;
    std::string bytes;
    // Why the file was not read, fit to follow a colon: strerror's text, or "Not a
    // regular file" for a FIFO or device. Set for Missing as well as for Unreadable.
    std::string reason;

    bool read() const { return status == Status::Read; }
};

// The bytes of the regular file at `path`. A folder is unreadable ("Is a directory"),
// and so is a FIFO or device: the file is opened without blocking and never read
// from unless it is a regular file, so a pipe in a file's place cannot stall the launch.
WholeFile readWholeFile(const std::string &path);

} // namespace sys
