// The made bundle as one file to hand out: a .zip as macOS's own `ditto -c -k
// --keepParent` writes one, or a .tar.gz. Both hold the bundle's folder itself at the
// top, every link as a link (never what it leads to), and each entry's permissions and
// time, so that the bundle unpacked elsewhere is the bundle made here.
#pragma once

#include <filesystem>
#include <string>

namespace bundle_make {

enum class ArchiveFormat { Zip, TarGz };

// The format an archive's name asks for: .zip, or .tar.gz and .tgz. Throws UsageError
// for any other name.
ArchiveFormat archiveFormatOf(const std::string &given);

// Writes `bundle` as `archive`, its top folder named `topName`. The archive is written
// beside its place and renamed there once complete; on failure or a stop nothing of
// it is left. Throws std::runtime_error for what cannot be archived (a FIFO or device
// in the bundle; a .zip past the format's 4 GiB and 65535 entries) or written.
void writeArchive(const std::filesystem::path &bundle, const std::string &topName,
                  const std::filesystem::path &archive, ArchiveFormat format);

} // namespace bundle_make
