// ELF files: the header says the architecture and the system; the dynamic symbol
// table (found through the section headers) says what the file exports.
#pragma once

#include "formats/object_file/byte_view.hpp"
#include "formats/object_file/object_file.hpp"

#include <string>
#include <string_view>

namespace object_file::elf {

bool hasMagic(std::string_view data);
// Throw MalformedObject when the header cannot be read.
Slice describe(std::string_view data);
bool exports(std::string_view data, const std::string &name);

} // namespace object_file::elf
