#include "tools/bundle_inspect/argument_sources.hpp"

namespace inspect {

std::vector<ArgumentEntry> labelArguments(const core::LaunchState &state) {
    std::vector<ArgumentEntry> entries;
    for (const core::Entry &argument : state.argumentEntries) {
        ArgumentEntry entry{argument.text, argument.source.kind, argument.source.detail};
        if (argument.source.written)
            entry.detail += (entry.detail.empty() ? "" : "; ") + std::string("written as '") +
                            *argument.source.written + "'";
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace inspect
