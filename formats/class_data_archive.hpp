// What kind of class-data archive a start-up cache file is, told by its first four
// bytes. A static archive (the JVM's default classes.jsa, one dumped with -Xshare:dump,
// a Java 24+ AOT cache) stands alone: a JVM whose object layout differs from the one
// it was dumped with maps none of it and shares no class at all. A dynamic archive
// (-XX:ArchiveClassesAtExit) is a layer over the runtime's default archive, and such a
// JVM falls back to the default archive that fits its layout.
#pragma once

#include <string_view>

namespace formats {

enum class ClassDataArchiveKind { Static, Dynamic, Other };

// The kind the head of a file shows: the archive's magic number (0xf00baba2 for a
// static archive, 0xf00baba8 for a dynamic one), written in the machine's byte order,
// little-endian on every machine the launcher runs on. Fewer than four bytes, or any
// other four, give Other.
ClassDataArchiveKind classDataArchiveKind(std::string_view head);

} // namespace formats
