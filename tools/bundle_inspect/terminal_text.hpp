// Values from a bundle as the text report shows them: control characters written as
// escapes, so that a value cannot move the cursor, recolour or clear the terminal, or
// start a line of its own that reads like part of the report.
#pragma once

#include <string>

namespace inspect {

enum class LineFeeds { Escaped, Kept };

// `\n`, `\r` and `\t`; every other C0 control, DEL and any byte that is not part of
// valid UTF-8 as `\xNN`; the C1 controls (U+0080 to U+009F, which some terminals obey
// as escape sequences) as `\u0080` to `\u009f`. Everything else, backslashes included,
// stays as it is.
std::string shown(const std::string &text, LineFeeds lineFeeds = LineFeeds::Escaped);

} // namespace inspect
