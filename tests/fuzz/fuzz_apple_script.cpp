// The privileged shell-script reader: any source is read without a crash, what it
// yields can be carried by a shell argument, and the escaping AppleScript defines for
// its string literals is undone exactly.
#include "formats/apple_script_parser.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// AppleScript's escaping of a text in a string literal, without the quotes.
std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string privilegedScript(const std::string &command) {
    return "do shell script \"" + escaped(command) + "\" with administrator privileges";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);

    // The input as a whole source.
    if (std::optional<std::string> command = formats::privilegedShellCommand(input)) {
        // Unescaping only ever shortens, and a zero byte never gets through.
        if (command->size() > input.size() || command->find('\0') != std::string::npos)
            __builtin_trap();
        // What was read, written back, reads the same again.
        if (formats::privilegedShellCommand(privilegedScript(*command)) != command)
            __builtin_trap();
    }

    // The input as the text of a literal: read back exactly, unless it holds a zero
    // byte, which no literal may carry.
    std::optional<std::string> value = formats::unescapeAppleScriptString(escaped(input));
    std::optional<std::string> expected;
    if (input.find('\0') == std::string::npos)
        expected = input;
    if (value != expected)
        __builtin_trap();
    if (formats::privilegedShellCommand(privilegedScript(input)) != expected)
        __builtin_trap();
    return 0;
}
