// The object-file reader: any bytes are read without a crash or a hang, and the two
// entry points agree: a description and a symbol search of the same bytes see the
// same slices, each inside the bytes, and a file with a problem exports nothing.
#include "formats/object_file/object_file.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

bool sameSlice(const object_file::Slice &a, const object_file::Slice &b) {
    return a.format == b.format && a.architecture == b.architecture && a.platform == b.platform &&
           a.is64Bit == b.is64Bit && a.bigEndian == b.bigEndian && a.offset == b.offset &&
           a.size == b.size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const object_file::Description description = object_file::describeObjectData(bytes);
    for (const object_file::Slice &slice : description.slices) {
        check(slice.offset <= size && slice.size <= size - slice.offset);
        check(!slice.architecture.empty() && !slice.platform.empty());
    }
    if (!description.slices.empty())
        check(!object_file::platformSummary(description.slices).empty());

    for (const char *name : {"JLI_Launch", "other"}) {
        const object_file::SymbolSearch search = object_file::exportsSymbolInData(bytes, name);
        // The search reads every slice the description reads, and more of each.
        if (description.problem)
            check(search.problem.has_value());
        if (!search.problem) {
            check(search.slices.size() == description.slices.size());
            for (std::size_t i = 0; i < search.slices.size(); ++i)
                check(sameSlice(search.slices[i].slice, description.slices[i]));
        } else {
            check(!search.exportedByEvery() && !search.exportedForThisMachine());
        }
        check(search.slices.size() <= description.slices.size());
    }
    return 0;
}
