#include "formats/java_prefs_names.hpp"

#include "formats/unicode.hpp"
#include "sys/restrict_false_positive.hpp"

#include <algorithm>

namespace formats {

namespace {

constexpr std::string_view altAlphabet =
    "!\"#$%&'(),-.:;<>@[]^`_{|}~abcdefghijklmnopqrstuvwxyz0123456789+?";

bool isPlainFolderChar(char16_t c) {
    return c >= 0x20 && c <= 0x7E && c != '/' && c != '.' && c != '_';
}

} // namespace

std::string altBase64Encode(const std::vector<std::uint8_t> &bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1)
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2)
            group |= bytes[i + 2];
        text += altAlphabet[(group >> 18) & 0x3F];
        text += altAlphabet[(group >> 12) & 0x3F];
        text += left > 1 ? altAlphabet[(group >> 6) & 0x3F] : '=';
        text += left > 2 ? altAlphabet[group & 0x3F] : '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> altBase64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t digits = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            std::uint32_t sextet = 0;
            if (j < digits) {
                const std::size_t index = altAlphabet.find(text[i + j]);
                if (index == std::string_view::npos)
                    return std::nullopt;
                sextet = static_cast<std::uint32_t>(index);
            }
            group = (group << 6) | sextet;
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (digits > 2)
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (digits > 3)
            bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

std::optional<std::string> javaPrefsFolderName(std::string_view nodeName) {
    const auto units = utf8ToUtf16(nodeName);
    if (!units)
        return std::nullopt;
    if (std::all_of(units->begin(), units->end(), isPlainFolderChar))
        return std::string(nodeName);
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : *units) {
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    }
    // GCC 12 at -O3 reports a false -Wrestrict here (restrict_false_positive.hpp).
    BL_RESTRICT_FALSE_POSITIVE_BEGIN
    return "_" + altBase64Encode(bytes);
    BL_RESTRICT_FALSE_POSITIVE_END
}

std::optional<std::string> javaPrefsNodeName(std::string_view folderName) {
    if (!folderName.starts_with('_'))
        return std::string(folderName);
    const auto bytes = altBase64Decode(folderName.substr(1));
    if (!bytes || bytes->size() % 2 != 0)
        return std::nullopt;
    std::u16string units;
    for (std::size_t i = 0; i < bytes->size(); i += 2)
        units += static_cast<char16_t>(((*bytes)[i] << 8) | (*bytes)[i + 1]);
    return utf16ToUtf8(units);
}

} // namespace formats
