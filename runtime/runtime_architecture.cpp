#include "runtime/runtime_architecture.hpp"

#include "runtime/runtime_selection.hpp"

namespace runtime {

namespace {
// A libjli is some hundred kilobytes, a universal one twice that; a file larger than
// this is read only as far, and its slices past it read as a problem.
constexpr std::size_t kLargestLibrary = std::size_t{8} * 1024 * 1024;
} // namespace

std::optional<std::string> missingSlice(platform::Platform &platform, const std::string &home,
                                        const object_file::Machine &machine) {
    std::optional<std::string> bytes =
        platform.fileStart(systemDylibPath(platform, home), kLargestLibrary);
    if (!bytes)
        return std::nullopt;
    const object_file::Description library = object_file::describeObjectData(*bytes);
    if (library.problem || library.slices.empty())
        return std::nullopt;
    for (const object_file::Slice &slice : library.slices)
        if (object_file::runsOn(slice, machine))
            return std::nullopt;
    return object_file::platformSummary(library.slices);
}

} // namespace runtime
