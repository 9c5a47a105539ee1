// The jar manifest reader: any bytes, read as a jar, either give a manifest or are
// refused with a reason; never a crash, a hang or an unbounded allocation. A manifest
// found is then split into its Class-Path entries.
#include "formats/jar_manifest.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace {

// One in-memory file for the whole run, rewritten for each input and read by its path.
int jarDescriptor() {
    static const int fd = ::memfd_create("fuzz.jar", MFD_CLOEXEC);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const int fd = jarDescriptor();
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        __builtin_trap();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    try {
        if (const auto manifest = formats::readJarManifest(path)) {
            for (const std::string &entry : formats::manifestClassPath(*manifest))
                (void)formats::isAbsoluteClassPathEntry(entry);
            (void)formats::manifestAttribute(*manifest, "Main-Class");
        }
    } catch (const std::exception &) {
        // Refused, with a reason: what the reader is for.
    }
    try {
        (void)formats::readJarEntryNames(path);
    } catch (const std::exception &) {
    }
    // The manifest text alone, as a jar's own bytes would be.
    const std::string text(reinterpret_cast<const char *>(data), size);
    for (const std::string &entry : formats::manifestClassPath(text))
        (void)formats::isAbsoluteClassPathEntry(entry);
    (void)formats::manifestAttribute(text, "Main-Class");
    return 0;
}
