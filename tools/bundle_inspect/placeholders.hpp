// Integer placeholders in a localized format text, read the way the launcher fills
// them: "%d", "%i", "%u" with flags, width and length ("%ld", "%02d"), positional
// ("%1$d"), and "%@". "%%" is a literal percent sign.
#pragma once

#include <cstddef>
#include <string>

namespace inspect {

std::size_t countIntegerPlaceholders(const std::string &format);

} // namespace inspect
