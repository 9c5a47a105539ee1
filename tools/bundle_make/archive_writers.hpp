// The two archive formats, written from a list of entries: zip as Info-ZIP and ditto
// write it (Unix permissions and file type in each entry's external attributes, a link
// stored as its target, the modification time in the extended-timestamp field), and a
// POSIX tar (ustar, with pax records for a name or link target too long for it)
// compressed with gzip.
#pragma once

#include "tools/bundle_make/archive_entries.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bundle_make {

// `out` is a new file open for writing; `beforeEach` is called before each entry (to
// see a stop). Throw std::runtime_error when a source cannot be read, the output
// cannot be written, or (zip) the archive would pass 4 GiB or 65535 entries, which
// a zip without its 64-bit extension cannot hold.
void writeZip(const std::vector<ArchiveEntry> &entries, std::FILE *out,
              const std::function<void()> &beforeEach);
void writeTarGz(const std::vector<ArchiveEntry> &entries, std::FILE *out,
                const std::function<void()> &beforeEach);

// The pax record "LENGTH KEY=VALUE\n", LENGTH counting the whole record.
std::string paxRecord(const std::string &key, const std::string &value);

} // namespace bundle_make
