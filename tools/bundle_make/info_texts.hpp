// The text keys a packager adds to the Info.plist with --info KEY=VALUE, and the keys
// that cannot be given that way: those bundle-make writes itself, and those whose
// value is not a text.
#pragma once

#include "formats/value.hpp"

#include <string>
#include <utility>
#include <vector>

namespace bundle_make {

// Throws UsageError naming the first key that is refused, given twice, or not text an
// Info.plist can keep.
void checkExtraInfoTexts(const std::vector<std::pair<std::string, std::string>> &texts);

// Adds the keys to `info`.
void addExtraInfoTexts(formats::Dictionary &info,
                       const std::vector<std::pair<std::string, std::string>> &texts);

} // namespace bundle_make
