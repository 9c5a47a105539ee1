// UTF-8 and UTF-16 conversions shared by the provider's readers: tool outputs, property
// lists and strings files, and the Java preferences store (whose node names are Java
// strings, UTF-16 units, and whose prefs.xml files are UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace formats {

// A Unicode scalar value (not a surrogate, at most U+10FFFF) appended as UTF-8.
void appendUtf8(std::string &out, char32_t codePoint);

// The scalar value starting at `pos`, which is moved past it; absent (and `pos`
// unchanged) when the bytes there are not well-formed UTF-8 (overlong forms and
// encoded surrogates included).
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t &pos);

// Well-formed UTF-8: no overlong forms, no encoded surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view text);

// Whether the bytes hold a surrogate code point encoded the way UTF-8 would encode a
// character (ED A0..BF xx): what an XML reader makes of "&#xD800;".
bool holdsEncodedSurrogate(std::string_view text);

// Absent when the text is not valid UTF-8.
std::optional<std::u16string> utf8ToUtf16(std::string_view text);

// Absent when a surrogate has no partner.
std::optional<std::string> utf16ToUtf8(std::u16string_view units);

} // namespace formats
