// Whether a runtime can serve this process: its libjli must have a slice for the
// architecture the process runs as. A Mac with Apple silicon may hold an Intel JDK
// beside an arm64 one, and the arm64 launcher cannot load the Intel one's library.
#pragma once

#include "formats/object_file/object_file.hpp"
#include "platform/platform.hpp"

#include <optional>
#include <string>

namespace runtime {

// What the runtime at `home` has instead of a slice for `machine`, in the form
// "macOS (x86_64)"; absent when its libjli has a slice for it, or when the library
// cannot be read as an object file at all (the load then tells what is wrong).
std::optional<std::string> missingSlice(platform::Platform &platform, const std::string &home,
                                        const object_file::Machine &machine);

} // namespace runtime
