#include "tools/bundle_make/input_checks.hpp"

#include "formats/unicode.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace bundle_make {

namespace {

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

bool hasControlCharacter(const std::string &text) {
    for (char c : text)
        if (isControl(static_cast<unsigned char>(c)))
            return true;
    return false;
}

void checkUtf8(const std::string &what, const std::string &text) {
    if (!formats::isValidUtf8(text))
        throw UsageError(what + " is not valid UTF-8 text.");
}

} // namespace

void checkBundleName(const std::string &name) {
    checkUtf8("The name", name);
    if (name.empty())
        throw UsageError("The name is empty.");
    if (name == "." || name == "..")
        throw UsageError("The name '" + name + "' cannot name a bundle.");
    if (name.find('/') != std::string::npos)
        throw UsageError("The name '" + name +
                         "' holds a \"/\", which cannot stand in a file name.");
    if (name.find(':') != std::string::npos)
        throw UsageError("The name '" + name +
                         "' holds a \":\": the launcher refuses to start from a bundle path "
                         "that contains a colon.");
    if (hasControlCharacter(name))
        throw UsageError("The name holds a control character.");
}

void checkBundleIdentifier(const std::string &identifier) {
    auto refuse = [&identifier](const std::string &why) {
        throw UsageError("The bundle identifier '" + identifier + "' " + why +
                         ": it must be reverse-DNS, two or more components of letters, digits "
                         "and hyphens separated by dots, such as org.example.viewer.");
    };
    if (identifier.empty())
        refuse("is empty");
    std::size_t components = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = identifier.find('.', start);
        std::string component = identifier.substr(start, dot - start);
        if (component.empty())
            refuse("has an empty component");
        for (char c : component) {
            bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-';
            if (!allowed)
                refuse("holds the character '" + std::string(1, c) + "'");
        }
        ++components;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (components < 2)
        refuse("has a single component");
}

std::optional<std::string> preferencesReachProblem(const std::string &identifier) {
    std::vector<std::string> nodePath;
    for (std::size_t start = 0;;) {
        const std::size_t dot = identifier.find('.', start);
        nodePath.push_back(identifier.substr(start, dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (nodePath.size() == 3)
        return std::nullopt;
    const std::string components = std::to_string(nodePath.size());
    std::string node;
    for (const std::string &name : nodePath)
        node += "/" + name;
    node += "/JVMOptions";
    nodePath.push_back("JVMOptions");
    const std::string file = nodePath[0] + "." + nodePath[1] + "." + nodePath[2] + ".plist";
    return "The bundle identifier '" + identifier + "' has " + components +
           " components: on a Mac, java.util.prefs keeps the node " + node + " in " + file +
           ", not in the application's defaults (" + identifier +
           ".plist), so the application cannot set its users' default options through "
           "java.util.prefs; users can still set them with defaults write. An identifier of "
           "three components, such as org.example.viewer, has no such gap.";
}

void checkPlistText(const std::string &option, const std::string &text) {
    checkUtf8("The value of " + option, text);
    // The text is valid, so the decoding stops only at its end.
    std::size_t pos = 0;
    while (const std::optional<char32_t> decoded = formats::decodeUtf8(text, pos)) {
        const char32_t point = *decoded;
        // XML keeps tab and line feed; it cannot hold the other control characters, and
        // a parser turns a carriage return into a line feed.
        bool unkept =
            (point < 0x20 && point != '\t' && point != '\n') || point == 0xFFFE || point == 0xFFFF;
        if (unkept)
            throw UsageError("The value of " + option +
                             " holds a control character, which an Info.plist cannot keep.");
    }
}

void checkPlacedName(const std::string &what, const std::string &name) {
    checkUtf8(what + " '" + name + "'", name);
    if (name.find(':') != std::string::npos)
        throw UsageError(what + " '" + name +
                         "' holds a \":\", which separates the entries of a Java path.");
    if (hasControlCharacter(name))
        throw UsageError(what + " holds a control character.");
}

} // namespace bundle_make
