// Reading and filling the launch record's lists of entries in tests: their texts
// alone, and entries made from texts with one source for all.
#pragma once

#include "core/launch_state.hpp"

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

inline std::vector<std::string> textsOf(const std::vector<core::Entry> &entries) {
    std::vector<std::string> texts;
    for (const core::Entry &entry : entries)
        texts.push_back(entry.text);
    return texts;
}

inline std::optional<std::string> textOf(const std::optional<core::Entry> &entry) {
    if (!entry)
        return std::nullopt;
    return entry->text;
}

inline std::vector<core::Entry> entriesOf(const std::vector<std::string> &texts,
                                          const core::EntrySource &source) {
    std::vector<core::Entry> entries;
    for (const std::string &text : texts)
        entries.push_back({text, source});
    return entries;
}

} // namespace testing_support
