// Opening a file to read it when what is at the path may be anything: the open does not
// block (a FIFO in a file's place cannot stall it) nor make a terminal the controlling
// one, and the caller learns what was there before it reads a byte.
#pragma once

#include "sys/file_descriptor.hpp"

#include <cstdint>
#include <string>

namespace sys {

struct OpenedFile {
    enum class Status {
        Opened,     // a regular file: `descriptor` and `size` are set
        Missing,    // nothing at the path, or a component of it is not a folder
        Folder,     // a folder
        NotRegular, // a FIFO, a device or a socket: never read from
        Failed,     // the open or the fstat failed otherwise: `error` says why
    };
    Status status = Status::Failed;
    FileDescriptor descriptor;
    std::uintmax_t size = 0;
    int error = 0; // errno for Missing and Failed
};

// The regular file at `path` (links followed), opened for reading.
OpenedFile openRegularFile(const std::string &path);

} // namespace sys
