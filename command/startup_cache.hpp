// The start-up cache a bundle's JVMOptions name ("-XX:AOTCache=<file>" on Java 24 and
// later, "-XX:SharedArchiveFile=<file>" on 17 to 23), left out of the command line
// when the JVM could not use it. A JVM given a cache it cannot use runs with no class
// sharing at all, slower than with none named, and a Java 17 JVM that maps a
// truncated archive dies of SIGBUS; without the option it uses its default archive.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

#include <string>
#include <vector>

namespace command {

// How the JVM lays out objects, as its options set it. A static class-data archive
// (a Java 24+ AOT cache among them) holds objects laid out one way, and a JVM laid out
// another way cannot use any of it.
struct ObjectLayout {
    bool compressedOops = true;
    bool compressedClassPointers = true;
    bool compactHeaders = false;
    std::string alignment = "8"; // ObjectAlignmentInBytes, as written
    bool operator==(const ObjectLayout &) const = default;
};

// The layout the options give, the last of each option counting, on a 64-bit JVM:
// compressed object pointers unless turned off, or ZGC is chosen, or the heap may grow
// past what they reach (32 GiB less the G1 collector's largest region for the default
// alignment of 8 bytes).
ObjectLayout objectLayoutOf(const std::vector<std::string> &options);

// In the option step, after the options and the default options are read: each cache
// option of `options` whose file is not there, is not the file bundle-make listed in
// <file>.inputs (by its size and sampled fingerprint), or, for an AOT cache or a static
// class-data archive (by its first bytes), whose layout this start's options change
// (the user's overrides of the default options, JAVA_TOOL_OPTIONS or _JAVA_OPTIONS), is
// removed; so is a static archive named by -XX:SharedArchiveFile when a jar the list
// gives a time for is gone or has another time or size now (one stat per jar). Each
// removal is logged when debugging and kept, in words, in `startupCachesLeftOut`.
void leaveOutUnusableStartupCache(core::LaunchState &state, platform::Platform &platform);

} // namespace command
