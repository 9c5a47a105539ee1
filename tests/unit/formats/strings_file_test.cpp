// Strings files: the old-style grammar, the encodings, the property-list forms, and
// the errors, which name the file and (for old-style text) the line.
#include "formats/strings_file.hpp"
#include "support/binary_plist.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

using formats::Dictionary;
using formats::parseStringsFile;

namespace {

using Texts = std::map<std::string, std::string>;

const std::string fileName = "/App.app/Contents/Resources/de.lproj/Localizable.strings";

Texts texts(const Dictionary &dictionary) {
    Texts result;
    for (const auto &[key, value] : dictionary.entries())
        result[key] = value.asString() ? *value.asString() : "<not a text>";
    return result;
}

Texts parse(const std::string &bytes) {
    return texts(parseStringsFile(bytes, fileName));
}

// The error's text, or "" when the bytes parsed.
std::string errorOf(const std::string &bytes) {
    try {
        parseStringsFile(bytes, fileName);
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return "";
}

std::string utf16(const std::u16string &text, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::string utf32le(const std::u32string &text) {
    std::string bytes;
    for (char32_t unit : text)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((unit >> shift) & 0xFF);
    return bytes;
}

} // namespace

TEST(StringsFileGrammar, EntriesQuotingCommentsAndEscapes) {
    const std::pair<std::string, Texts> cases[] = {
        {"", {}},
        {"  \n\t// nothing but a comment\n/* and another */ ", {}},
        {"\"JRELoadError\" = \"Java could not be loaded.\";",
         {{"JRELoadError", "Java could not be loaded."}}},
        {"'single' = 'quotes';", {{"single", "quotes"}}},
        {"unquoted_$/:.-Word9 = value.1;", {{"unquoted_$/:.-Word9", "value.1"}}},
        {"\"key\";", {{"key", "key"}}},
        {"bare;", {{"bare", "bare"}}},
        {"a=b;c=\"d\" ;\n\"e\"\t=\n'f'\r\n;", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"/* before */ \"a\" /* between */ = // to the end of the line\n \"b\" /**/;",
         {{"a", "b"}}},
        {"\"a\" = \"1\";\n\"a\" = \"2\";", {{"a", "2"}}}, // the later entry wins
        {"\"quote\" = \"it's \\\"so\\\"\";", {{"quote", "it's \"so\""}}},
        {"'q' = 'it\\'s';", {{"q", "it's"}}},
        {"\"q\" = \"a // b /* c */\";", {{"q", "a // b /* c */"}}},
        {"\"c\" = \"\\a\\b\\f\\n\\r\\t\\v\";", {{"c", "\a\b\f\n\r\t\v"}}},
        {"\"c\" = \"back\\\\slash\";", {{"c", "back\\slash"}}},
        {"\"c\" = \"line\\\nbreak\";", {{"c", "line\nbreak"}}},
        {"\"c\" = \"\\z\\u00e9\";", {{"c", "zu00e9"}}}, // other escapes stand for themselves
        {"\"c\" = \"\\U00e9\\U20AC!\";", {{"c", "\u00E9\u20AC!"}}},
        {"\"c\" = \"\\U41x\";", {{"c", "Ax"}}},   // fewer than four hex digits
        {"\"c\" = \"\\U00411\";", {{"c", "A1"}}}, // never more than four
        {"\"c\" = \"\\UD83D\\UDE00\";", {{"c", "\U0001F600"}}},
        {"\"c\" = \"\\101\\60\\1010\";", {{"c", "A0A0"}}}, // octal, up to three digits
        {"\"c\" = \"\\351\";", {{"c", "\u00E9"}}},
        {"\"c\" = \"\\0\";", {{"c", std::string(1, '\0')}}},
        {"\"k\" = \"raw\nnewline and \u00FCmlaut\";", {{"k", "raw\nnewline and \u00FCmlaut"}}},
        {"\u2028\"a\"\u2029=\"b\";", {{"a", "b"}}}, // line and paragraph separators
        {"\"\" = \"\";", {{"", ""}}},
        // Within braces, as an old-style property list's dictionary.
        {"{ \"a\" = \"b\"; }", {{"a", "b"}}},
        {"/* braced */\n{\n  a = b;\n  \"c\" = \"{d}\";\n  e;\n}\n// done\n",
         {{"a", "b"}, {"c", "{d}"}, {"e", "e"}}},
        {"{}", {}},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(parse(input), expected) << testing::PrintToString(input);
}

TEST(StringsFileGrammar, ErrorsNameTheFileAndTheLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"\"a\" = \"b\"", "line 1: expected \";\" after the value of \"a\", found the end"},
        {"\"a\" = \"b\";\n\"c\" = \"d\"\n\"e\" = \"f\";",
         "line 3: expected \";\" after the value of \"c\", found '\"'"},
        {"\"a\"\n\n= ;", "line 3: expected the value of \"a\", found ';'"},
        {"\"a\" \"b\";", "line 1: expected \"=\" or \";\" after the key \"a\", found '\"'"},
        {"\"a\"", "line 1: expected \"=\" or \";\" after the key \"a\", found the end"},
        {"\"a\" = ", "line 1: expected the value of \"a\", found the end"},
        {"\n\n\"a\" = \"never closed;\n\n",
         "line 3: a quoted text that begins here is never closed"},
        {"\"a\" = \"b\\", "line 1: a quoted text that begins here is never closed"},
        {"\r\n\r/* open", "line 3: a comment that begins here is never closed"},
        {"{ \"a\" = \"b\" }", "line 1: expected \";\" after the value of \"a\", found '}'"},
        {"\n{ \"a\" = \"b\";", "line 2: the \"{\" that begins here is never closed"},
        {"{ \"a\" = \"b\"; }\n\"c\" = \"d\";",
         "line 2: expected the end of the file after the closing \"}\", found '\"'"},
        {"{ { \"a\" = \"b\"; } }", "line 1: expected a key, found '{'"},
        {"\"a\" = \"b\"; }", "line 1: expected a key, found '}'"},
        {"\"a\" = (\"b\");", "line 1: expected the value of \"a\", found '('"},
        {"\"a\" = \"b\";\n\u00E9 = \"x\";", "line 2: expected a key, found U+00E9"},
        {"a = b\u00A0;", "line 1: expected \";\" after the value of \"a\", found U+00A0"},
        {"\"c\" = \"\\UD83D\";",
         "line 1: the escape \\UD83D is half of a pair with no second half"},
        {"\"c\" = \"\\UD83D\\U0041\";", "line 1: the escape \\UD83D is half of a pair"},
        {"\n\"c\" = \"\\UDE00\";",
         "line 2: the escape \\UDE00 is the second half of a missing pair"},
    };
    for (const auto &[input, expected] : cases) {
        std::string error = errorOf(input);
        EXPECT_NE(error.find("The strings file " + fileName + " is not valid: "), std::string::npos)
            << testing::PrintToString(input) << " gave " << error;
        EXPECT_NE(error.find(expected), std::string::npos)
            << testing::PrintToString(input) << " gave " << error;
    }
}

TEST(StringsFileEncoding, Utf16And32WithOrWithoutAByteOrderMark) {
    const std::u16string source = u"/* \u00DC */ \"Gr\u00FC\u00DFe\" = \"\U0001F600 ok\";";
    const Texts expected{{"Gr\u00FC\u00DFe", "\U0001F600 ok"}};
    EXPECT_EQ(parse("\xFF\xFE" + utf16(source, false)), expected) << "UTF-16LE with a mark";
    EXPECT_EQ(parse("\xFE\xFF" + utf16(source, true)), expected) << "UTF-16BE with a mark";
    EXPECT_EQ(parse(utf16(source, false)), expected) << "UTF-16LE without a mark";
    EXPECT_EQ(parse(utf16(source, true)), expected) << "UTF-16BE without a mark";
    EXPECT_EQ(parse(std::string("\xFF\xFE\0\0", 4) + utf32le(U"\"a\" = \"\U0001F600\";")),
              (Texts{{"a", "\U0001F600"}}))
        << "UTF-32LE with a mark";
    std::string utf32be = std::string("\0\0\xFE\xFF", 4);
    for (char c : std::string("a=b;"))
        utf32be += std::string("\0\0\0", 3) + c;
    EXPECT_EQ(parse(utf32be), (Texts{{"a", "b"}})) << "UTF-32BE with a mark";
    EXPECT_EQ(parse("\xEF\xBB\xBF\"\u00E9\" = \"\u00E8\";"), (Texts{{"\u00E9", "\u00E8"}}))
        << "UTF-8 with a mark";
    EXPECT_EQ(parse("\xFF\xFE"), Texts{}) << "a mark alone";
}

TEST(StringsFileEncoding, TextInvalidInItsEncodingIsAnError) {
    const std::pair<std::string, std::string> cases[] = {
        {"\"a\" = \"\xC3\x28\";", "is not valid UTF-8 text."},
        {"\xEF\xBB\xBF\xFF", "is not valid UTF-8 text."},
        {"\xFF\xFE\x41", "is not valid UTF-16 text."}, // odd length
        {"\xFF\xFE" + utf16(u"\"a\"=\"", false) + std::string("\x00\xD8", 2),
         "is not valid UTF-16 text."}, // a lone surrogate
        {"\xFE\xFF" + std::string("\xDC\x00", 2), "is not valid UTF-16 text."},
        {std::string("\xFF\xFE\0\0\0\0\x11\0", 8), "is not valid UTF-32 text."}, // > U+10FFFF
    };
    for (const auto &[bytes, expected] : cases)
        EXPECT_EQ(errorOf(bytes), "The strings file " + fileName + " " + expected)
            << testing::PrintToString(bytes);
}

TEST(StringsFilePropertyLists, XmlAndBinaryDictionariesOfTexts) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                            "<dict><key>JRELoadError</key><string>Kein Java</string>"
                            "<key>Other</key><string>\u00DC</string></dict></plist>";
    const Texts expected{{"JRELoadError", "Kein Java"}, {"Other", "\u00DC"}};
    EXPECT_EQ(parse(xml), expected);
    EXPECT_EQ(parse("\n  " + xml), expected) << "white space before the markup";

    std::u16string wide;
    for (char32_t c : std::u32string(U"<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><dict>"
                                     U"<key>K</key><string>\u00E9</string></dict></plist>"))
        wide += static_cast<char16_t>(c);
    EXPECT_EQ(parse("\xFF\xFE" + utf16(wide, false)), (Texts{{"K", "\u00E9"}})) << "XML in UTF-16";

    const std::string bytes = testing_support::binaryPlistFromXml(xml);
    EXPECT_EQ(parse(bytes), expected);
    EXPECT_EQ(errorOf(bytes.substr(0, bytes.size() - 10)),
              "The strings file " + fileName + " is not a valid binary property list.");
}

TEST(StringsFilePropertyLists, AnythingButADictionaryOfTextsIsAnError) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const std::pair<std::string, std::string> cases[] = {
        {head + "<array><string>a</string></array></plist>",
         "is not valid: its top level is a list, not a dictionary of texts."},
        {head + "<dict><key>A</key><string>x</string><key>B</key><integer>2</integer></dict>"
                "</plist>",
         "is not valid: the value of \"B\" is an integer, not a text."},
        {head + "<dict><key>A</key><dict/></dict></plist>",
         "is not valid: the value of \"A\" is a dictionary, not a text."},
        {head + "<dict><key>A</key><string>x</dict></plist>", "is not a valid XML property list."},
        {"<not a plist>", "is not a valid XML property list."},
    };
    for (const auto &[bytes, expected] : cases)
        EXPECT_EQ(errorOf(bytes), "The strings file " + fileName + " " + expected) << bytes;
}
