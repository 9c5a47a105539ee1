// The Java preferences store's reader: any bytes as a prefs.xml are read without a
// crash, and either give entries of valid UTF-8 or a problem with its line; what was
// read, written back as the JDK writes it, reads the same; any text written as an
// entry's value reads back exactly; and a node name and its folder name map onto each
// other without ever naming another folder.
#include "formats/java_prefs_names.hpp"
#include "formats/prefs_xml.hpp"
#include "formats/unicode.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using formats::Dictionary;
using formats::parsePrefsXml;

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// An attribute value as the JDK's XML writer escapes it; tab, line feed and carriage
// return as references, since a reader turns them into spaces when they stand there
// literally.
std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string prefsDocument(const std::vector<std::pair<std::string, std::string>> &entries) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                      "<!DOCTYPE map SYSTEM \"http://java.sun.com/dtd/preferences.dtd\">\n";
    if (entries.empty())
        return out + "<map MAP_XML_VERSION=\"1.0\"/>\n";
    out += "<map MAP_XML_VERSION=\"1.0\">\n";
    for (const auto &[key, value] : entries)
        out += "  <entry key=\"" + escaped(key) + "\" value=\"" + escaped(value) + "\"/>\n";
    return out + "</map>\n";
}

std::vector<std::pair<std::string, std::string>> texts(const Dictionary &dictionary) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto &[key, value] : dictionary.entries()) {
        const std::string *text = value.asString();
        check(text != nullptr);
        out.emplace_back(key, *text);
    }
    return out;
}

// Every character of the text is one an XML document may hold.
bool isXmlText(const std::string &text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto c = formats::decodeUtf8(text, at);
        if (!c)
            return false;
        const char32_t u = *c;
        if (!(u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
              (u >= 0xE000 && u <= 0xFFFD) || u >= 0x10000))
            return false;
    }
    return true;
}

void checkDocument(const std::string &input) {
    const formats::PrefsXml parsed = parsePrefsXml(input);
    if (!parsed.entries) {
        check(parsed.problem.starts_with("line "));
        return;
    }
    check(parsed.problem.empty());
    const auto entries = texts(*parsed.entries);
    for (const auto &[key, value] : entries)
        check(formats::isValidUtf8(key) && formats::isValidUtf8(value));
    const formats::PrefsXml again = parsePrefsXml(prefsDocument(entries));
    check(again.entries.has_value());
    check(texts(*again.entries) == entries);
}

void checkValue(const std::string &input) {
    const formats::PrefsXml parsed = parsePrefsXml(prefsDocument({{"k", input}}));
    if (!isXmlText(input)) {
        check(!parsed.entries && !parsed.problem.empty());
        return;
    }
    check(parsed.entries.has_value());
    check(texts(*parsed.entries) == std::vector<std::pair<std::string, std::string>>{{"k", input}});
}

void checkNodeName(const std::string &input) {
    using namespace formats;
    if (const auto folder = javaPrefsFolderName(input)) {
        check(folder->find('/') == std::string::npos && folder->find('\0') == std::string::npos &&
              *folder != "." && *folder != "..");
        check(folder->empty() == input.empty());
        check(javaPrefsNodeName(*folder) == input);
    }
    // An encoded folder name either decodes to UTF-8 or is refused.
    if (input.starts_with('_'))
        if (const auto name = javaPrefsNodeName(input))
            check(formats::isValidUtf8(*name));
    const std::vector<std::uint8_t> bytes(input.begin(), input.end());
    check(altBase64Decode(altBase64Encode(bytes)) == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    checkDocument(input);
    checkValue(input);
    checkNodeName(input);
    return 0;
}
