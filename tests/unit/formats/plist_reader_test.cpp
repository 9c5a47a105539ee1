// Property lists from bytes: every kind of value, both formats, and bytes that are not
// a property list.
#include "formats/plist_reader.hpp"
#include "formats/unicode.hpp"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <cstring>

using formats::Array;
using formats::Data;
using formats::Date;
using formats::Dictionary;
using formats::isValidUtf8;
using formats::parsePropertyList;
using formats::Value;

namespace {

const std::string xmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<plist version=\"1.0\">\n";

std::string xmlPlist(const std::string &body) {
    return xmlHeader + body + "\n</plist>\n";
}

std::string toBinary(plist_t root) {
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    std::string result(bytes, length);
    std::free(bytes);
    plist_free(root);
    return result;
}

// A binary list assembled from its objects' bytes (object 0 the root, references two
// bytes wide), so that tests can make what libplist would never write.
std::string binaryList(const std::vector<std::string> &objects) {
    std::string bytes = "bplist00";
    std::vector<std::uint32_t> offsets;
    for (const std::string &object : objects) {
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes += object;
    }
    std::uint64_t table = bytes.size();
    for (std::uint32_t offset : offsets)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((offset >> shift) & 0xFF);
    std::string trailer(32, '\0');
    trailer[6] = 4; // offset size
    trailer[7] = 2; // reference size
    for (std::size_t index = 0; index < 8; ++index) {
        trailer[8 + index] = static_cast<char>((objects.size() >> (56 - 8 * index)) & 0xFF);
        trailer[24 + index] = static_cast<char>((table >> (56 - 8 * index)) & 0xFF);
    }
    return bytes + trailer;
}

std::string utf16Object(const std::u16string &text) {
    std::string bytes;
    if (text.size() < 15) {
        bytes += static_cast<char>(0x60 | text.size());
    } else {
        bytes += "\x6F\x10";
        bytes += static_cast<char>(text.size());
    }
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

std::string asciiObject(const std::string &text) {
    if (text.size() < 15)
        return std::string(1, static_cast<char>(0x50 | text.size())) + text;
    return "\x5F\x10" + std::string(1, static_cast<char>(text.size())) + text;
}

// A dictionary object of the given key and value references (fewer than 15 pairs).
std::string dictionaryOf(std::initializer_list<std::pair<int, int>> entries) {
    std::string keys, values;
    for (auto [key, value] : entries) {
        keys += {static_cast<char>(key >> 8), static_cast<char>(key & 0xFF)};
        values += {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
    }
    return std::string(1, static_cast<char>(0xD0 | entries.size())) + keys + values;
}

// A dictionary of one entry whose key and value are UTF-16 texts.
std::string binaryEntry(const std::u16string &key, const std::u16string &value) {
    return binaryList({std::string("\xD1\0\x01\0\x02", 5), utf16Object(key), utf16Object(value)});
}

// An array object of the given references (fewer than 15).
std::string arrayOf(std::initializer_list<int> references) {
    std::string bytes(1, static_cast<char>(0xA0 | references.size()));
    for (int reference : references) {
        bytes += static_cast<char>(reference >> 8);
        bytes += static_cast<char>(reference & 0xFF);
    }
    return bytes;
}

const std::string everyKind = xmlPlist(R"(<dict>
  <key>Text</key><string>caf&#xE9; &amp; más</string>
  <key>Yes</key><true/>
  <key>No</key><false/>
  <key>Count</key><integer>42</integer>
  <key>Negative</key><integer>-7</integer>
  <key>Ratio</key><real>0.25</real>
  <key>When</key><date>2001-01-02T00:00:00Z</date>
  <key>Bytes</key><data>AAEC/w==</data>
  <key>List</key><array><string>a</string><integer>1</integer><array/></array>
  <key>Nested</key><dict><key>z</key><string>last</string><key>a</key><string>first</string></dict>
</dict>)");

template <typename T> const T &as(const Dictionary &dictionary, const std::string &key) {
    const Value *value = dictionary.find(key);
    EXPECT_NE(value, nullptr) << key;
    static const T none{};
    if (!value)
        return none;
    const T *typed = std::get_if<T>(&value->v);
    EXPECT_NE(typed, nullptr) << key << " is " << formats::kindName(*value);
    return typed ? *typed : none;
}

void expectEveryKind(const Value &root) {
    const Dictionary *dictionary = root.asDictionary();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(as<std::string>(*dictionary, "Text"), "caf\u00E9 & m\u00E1s");
    EXPECT_TRUE(as<bool>(*dictionary, "Yes"));
    EXPECT_FALSE(as<bool>(*dictionary, "No"));
    EXPECT_EQ(as<std::int64_t>(*dictionary, "Count"), 42);
    EXPECT_EQ(as<std::int64_t>(*dictionary, "Negative"), -7);
    EXPECT_DOUBLE_EQ(as<double>(*dictionary, "Ratio"), 0.25);
    EXPECT_DOUBLE_EQ(as<Date>(*dictionary, "When").secondsSince2001, 86400.0);
    EXPECT_EQ(as<Data>(*dictionary, "Bytes").bytes, (std::vector<std::uint8_t>{0, 1, 2, 255}));
    const Array &list = as<Array>(*dictionary, "List");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(*list[0].asString(), "a");
    EXPECT_EQ(std::get<std::int64_t>(list[1].v), 1);
    EXPECT_TRUE(list[2].asArray() && list[2].asArray()->empty());
    const Dictionary &nested = as<Dictionary>(*dictionary, "Nested");
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested.entries()[0].first, "z"); // the file's order, not sorted
    EXPECT_EQ(nested.entries()[1].first, "a");

    std::vector<std::string> keys;
    for (const auto &entry : dictionary->entries())
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"Text", "Yes", "No", "Count", "Negative", "Ratio",
                                              "When", "Bytes", "List", "Nested"}));
}

} // namespace

TEST(PropertyListReader, XmlHoldsEveryKindInTheFileOrder) {
    std::optional<Value> root = parsePropertyList(everyKind);
    ASSERT_TRUE(root);
    expectEveryKind(*root);
}

TEST(PropertyListReader, BinaryReadsTheSameAsXml) {
    plist_t tree = nullptr;
    plist_from_xml(everyKind.data(), static_cast<uint32_t>(everyKind.size()), &tree);
    ASSERT_NE(tree, nullptr);
    std::string binary = toBinary(tree);
    ASSERT_EQ(binary.compare(0, 8, "bplist00"), 0);
    std::optional<Value> root = parsePropertyList(binary);
    ASSERT_TRUE(root);
    expectEveryKind(*root);
}

// A date object of a binary list: seconds since 2001 as a big-endian double.
std::string dateObject(double seconds) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    std::string bytes = "\x33";
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += static_cast<char>((bits >> shift) & 0xFF);
    return bytes;
}

TEST(PropertyListReader, BinaryDatesKeepTheirSignAndFraction) {
    const double cases[] = {1.25, -1.5, -86400.25, 86400.5};
    for (double seconds : cases) {
        std::optional<Value> root = parsePropertyList(binaryList({dateObject(seconds)}));
        ASSERT_TRUE(root) << seconds;
        EXPECT_DOUBLE_EQ(std::get<Date>(root->v).secondsSince2001, seconds);
    }
}

TEST(PropertyListReader, KeyedArchiveUidsBecomeIntegers) {
    plist_t tree = plist_new_array();
    plist_array_append_item(tree, plist_new_uid(17));
    std::optional<Value> root = parsePropertyList(toBinary(tree));
    ASSERT_TRUE(root && root->asArray());
    EXPECT_EQ(std::get<std::int64_t>(root->asArray()->at(0).v), 17);
}

TEST(PropertyListReader, ReadsUtf16TextsOfAnyLength) {
    const std::u16string longKey = u"a key longer than fifteen units: \u00E9";
    std::optional<Value> root = parsePropertyList(binaryEntry(longKey, u"\u20AC"));
    ASSERT_TRUE(root && root->asDictionary());
    const formats::Dictionary::Entry &entry = root->asDictionary()->entries().at(0);
    EXPECT_EQ(entry.first, "a key longer than fifteen units: \u00E9");
    EXPECT_EQ(*entry.second.asString(), "\u20AC");
}

// libplist 2.2.0 aborts the process on these; they must come back as nothing instead.
// The texts hold zero characters on purpose, which the string-constructor check takes
// for the end of the literal.
// NOLINTBEGIN(bugprone-string-constructor)
TEST(PropertyListReader, ZeroCharactersThatWouldAbortLibplistGiveNothing) {
    EXPECT_FALSE(parsePropertyList(binaryEntry(std::u16string(u"k\0ey", 4), u"value")));
    EXPECT_FALSE(parsePropertyList(
        binaryEntry(std::u16string(u"a long key, then a zero: \0", 27), u"value")));
    EXPECT_FALSE(parsePropertyList(binaryEntry(u"key", std::u16string(u"va\0ue", 5))));
    EXPECT_FALSE(parsePropertyList(xmlPlist(std::string("<string>a\0b</string>", 21))));
    EXPECT_FALSE(
        parsePropertyList(xmlPlist(std::string("<dict><key>a\0b</key><true/></dict>", 35))));
}
// NOLINTEND(bugprone-string-constructor)

// Texts libplist would cut short at a zero character or whose lone surrogate it would
// drop are refused, and the reason names the place of the text.
// NOLINTBEGIN(bugprone-string-constructor)
TEST(PropertyListReader, TextsLibplistWouldAlterAreRefusedNamingTheirPlace) {
    const std::string zero(1, '\0');
    const std::string lone = "holds a UTF-16 surrogate without its partner";
    const struct {
        const char *what;
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"a zero in an ASCII text",
         binaryList({dictionaryOf({{1, 2}}), asciiObject("JVMMainClassName"),
                     asciiObject("org.example.Main" + zero + "Evil")}),
         "the value at JVMMainClassName holds a zero character"},
        {"a zero in an ASCII key",
         binaryList({dictionaryOf({{1, 2}}), asciiObject("JVMMain" + zero + "Class"),
                     asciiObject("org.example.Main")}),
         "a top-level key holds a zero character"},
        {"a high surrogate alone",
         binaryEntry(u"JVMMainClassName",
                     std::u16string(u"org.example.Main") + char16_t(0xD800) + u"Evil"),
         "the value at JVMMainClassName " + lone},
        {"a low surrogate alone",
         binaryEntry(u"JVMMainClassName", std::u16string(1, char16_t(0xDC00)) + u"x"),
         "the value at JVMMainClassName " + lone},
        {"a high surrogate at the end",
         binaryEntry(u"JVMMainClassName", std::u16string(u"x") + char16_t(0xDBFF)),
         "the value at JVMMainClassName " + lone},
        {"a surrogate pair reversed",
         binaryEntry(u"JVMMainClassName", std::u16string{char16_t(0xDC00), char16_t(0xD800)}),
         "the value at JVMMainClassName " + lone},
        {"a lone surrogate in a key", binaryEntry(std::u16string(1, char16_t(0xD83D)), u"x"),
         "a top-level key " + lone},
        {"in an array inside",
         binaryList({dictionaryOf({{1, 2}}), asciiObject("JVMOptions"), arrayOf({3, 4}),
                     asciiObject("-Xmx1g"), asciiObject("-Da=" + zero)}),
         "the value at JVMOptions[1] holds a zero character"},
        {"in a dictionary inside",
         binaryList({dictionaryOf({{1, 2}, {3, 4}}), asciiObject("JVMRuntime"), asciiObject("jre"),
                     asciiObject("JVMDefaultOptions"), dictionaryOf({{5, 6}}), asciiObject("-Xmx"),
                     utf16Object(std::u16string(1, char16_t(0xDFFF)))}),
         "the value at JVMDefaultOptions[\"-Xmx\"] " + lone},
        {"a key in a dictionary inside",
         binaryList({dictionaryOf({{1, 2}}), asciiObject("JVMDefaultOptions"),
                     dictionaryOf({{3, 4}}), asciiObject("-X" + zero), asciiObject("v")}),
         "a key in JVMDefaultOptions holds a zero character"},
        {"invalid UTF-8 in XML, inside",
         xmlPlist("<dict><key>JVMArguments</key><array><string>ok</string>"
                  "<string>\xC3\x28</string></array></dict>"),
         "the value at JVMArguments[1] is not valid UTF-8"},
        {"a surrogate as an XML character reference",
         xmlPlist("<dict><key>JVMMainClassName</key><string>Main&#xD800;Evil</string></dict>"),
         "the value at JVMMainClassName holds a surrogate code point (U+D800 to U+DFFF), which "
         "is no character"},
        {"invalid UTF-8 in an XML key", xmlPlist("<dict><key>\xFF</key><true/></dict>"),
         "a top-level key is not valid UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        formats::PropertyListRead read = formats::readPropertyList(c.bytes);
        EXPECT_FALSE(read.value);
        EXPECT_EQ(read.problem, c.problem);
    }
    // A surrogate pair in its right order is a character.
    std::optional<Value> root =
        parsePropertyList(binaryEntry(u"K", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}));
    ASSERT_TRUE(root && root->asDictionary());
    EXPECT_EQ(*root->asDictionary()->find("K")->asString(), "\U0001F600");
}
// NOLINTEND(bugprone-string-constructor)

// libplist 2.2.0 copies a shared object at every reference and recurses per level: a
// small file must not expand without bound, nest deep enough to overflow the stack, or
// loop.
TEST(PropertyListReader, BinaryListsThatWouldExhaustLibplistGiveNothing) {
    std::vector<std::string> doubling; // each array refers twice to the next: 2^40 nodes
    for (int level = 0; level < 40; ++level)
        doubling.push_back(arrayOf({level + 1, level + 1}));
    doubling.push_back("\x09"); // true
    EXPECT_FALSE(parsePropertyList(binaryList(doubling)));

    EXPECT_FALSE(parsePropertyList(binaryList({arrayOf({0})}))) << "an array holding itself";
    EXPECT_FALSE(parsePropertyList(binaryList({arrayOf({1}), arrayOf({0})}))) << "a cycle";

    auto chain = [](int levels) {
        std::vector<std::string> arrays;
        for (int level = 0; level < levels; ++level)
            arrays.push_back(arrayOf({level + 1}));
        arrays.push_back("\x08"); // false
        return binaryList(arrays);
    };
    EXPECT_FALSE(parsePropertyList(chain(600)));
    EXPECT_TRUE(parsePropertyList(chain(100)));
}

TEST(PropertyListReader, BinaryListsMayShareObjects) {
    // One text referred to from ten places, as Apple's writer stores repeated values.
    std::optional<Value> root = parsePropertyList(
        binaryList({arrayOf({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), utf16Object(u"\u00E9t\u00E9")}));
    ASSERT_TRUE(root && root->asArray());
    ASSERT_EQ(root->asArray()->size(), 10u);
    EXPECT_EQ(*root->asArray()->at(9).asString(), "\u00E9t\u00E9");
}

TEST(PropertyListReader, RootsNeedNotBeDictionaries) {
    std::optional<Value> root = parsePropertyList(xmlPlist("<array><string>x</string></array>"));
    ASSERT_TRUE(root && root->asArray());
    root = parsePropertyList(xmlPlist("<string>just text</string>"));
    ASSERT_TRUE(root && root->asString());
    EXPECT_EQ(*root->asString(), "just text");
}

TEST(PropertyListReader, AcceptsAUtf8ByteOrderMarkBeforeXml) {
    std::optional<Value> root =
        parsePropertyList("\xEF\xBB\xBF" + xmlPlist("<dict><key>K</key><string>v</string></dict>"));
    ASSERT_TRUE(root && root->asDictionary());
    EXPECT_EQ(*root->asDictionary()->find("K")->asString(), "v");
}

TEST(PropertyListReader, BytesThatAreNoPropertyListGiveNothing) {
    std::string binary = toBinary(plist_new_string("a text long enough to cut"));
    const std::pair<const char *, std::string> cases[] = {
        {"empty", ""},
        {"old-style text", "\"key\" = \"value\";"},
        {"plain words", "hello world, this is not a property list"},
        {"unclosed XML", xmlHeader + "<dict><key>a</key><string>x"},
        {"mismatched tags", xmlPlist("<dict><key>a</key><string>x</integer></dict>")},
        {"invalid UTF-8 in a text", xmlPlist("<string>\xC3\x28</string>")},
        {"invalid UTF-8 in a key", xmlPlist("<dict><key>\xFF</key><true/></dict>")},
        {"a surrogate as an entity", xmlPlist("<string>&#xD800;</string>")},
        {"cut binary", binary.substr(0, binary.size() - 12)},
        {"binary magic only", "bplist00"},
        {"binary magic and junk", "bplist00" + std::string(40, '\x7F')},
    };
    for (const auto &[name, bytes] : cases)
        EXPECT_FALSE(parsePropertyList(bytes)) << name;
}

TEST(PropertyListReader, RefusesNestingTooDeepToBeReal) {
    std::string deep;
    for (int level = 0; level < 600; ++level)
        deep += "<array>";
    for (int level = 0; level < 600; ++level)
        deep += "</array>";
    EXPECT_FALSE(parsePropertyList(xmlPlist(deep)));

    std::string fine;
    for (int level = 0; level < 100; ++level)
        fine += "<array>";
    for (int level = 0; level < 100; ++level)
        fine += "</array>";
    EXPECT_TRUE(parsePropertyList(xmlPlist(fine)));
}

TEST(Utf8Validation, AcceptsWellFormedTextOnly) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"\u00E9\u20AC\U0001F600", true},
        {"\xF4\x8F\xBF\xBF", true},    // U+10FFFF
        {"\xC3", false},               // cut short
        {"\xC0\xAF", false},           // overlong "/"
        {"\xE0\x80\xAF", false},       // overlong, three bytes
        {"\xED\xA0\x80", false},       // a surrogate
        {"\xF4\x90\x80\x80", false},   // beyond U+10FFFF
        {"\x80", false},               // a continuation byte alone
        {"a\xE2\x82", false},          // cut in the middle of a sequence
        {std::string("\0x", 2), true}, // a zero byte is a character
    };
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(isValidUtf8(text), valid) << testing::PrintToString(text);
}
