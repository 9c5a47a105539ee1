// Mach-O files and universal files: the header says the architecture, the load
// commands the platform and where the export trie and the symbol table are.
#pragma once

#include "formats/object_file/byte_view.hpp"
#include "formats/object_file/object_file.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace object_file::mach_o {

bool hasThinMagic(std::string_view data);
bool hasUniversalMagic(std::string_view data);

struct SliceBytes {
    Slice slice;
    std::string_view bytes;
};

// The slices of a thin or universal file, in file order. Throw MalformedObject at the
// first slice that cannot be read; `slices` keeps those read before it.
void readSlices(std::string_view data, std::vector<SliceBytes> &slices);
// Whether one thin slice exports `name` (the C name, without the underscore).
bool exports(std::string_view data, const std::string &name);

} // namespace object_file::mach_o
