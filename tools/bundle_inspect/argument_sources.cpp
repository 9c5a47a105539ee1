#include "tools/bundle_inspect/argument_sources.hpp"

#include "core/text.hpp"

#include <algorithm>

namespace inspect {

std::vector<ArgumentEntry> labelArguments(const core::LaunchState &state) {
    std::vector<ArgumentEntry> entries;
    // argc entries: the vector itself ends in a null that argc does not count.
    const std::size_t count = static_cast<std::size_t>(std::max(state.argumentCount(), 0));
    for (std::size_t i = 0; i < count; ++i) {
        ArgumentEntry entry{core::orNull(state.argumentVector[i]), "unknown", ""};
        if (i < state.argumentVectorSources.size()) {
            const core::EntrySource &source = state.argumentVectorSources[i];
            entry.source = source.kind;
            entry.detail = source.detail;
            if (source.written)
                entry.detail += (entry.detail.empty() ? "" : "; ") + std::string("written as '") +
                                *source.written + "'";
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace inspect
