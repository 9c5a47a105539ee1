#include "formats/argument_file.hpp"

#include <stdexcept>

namespace formats {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

} // namespace

std::vector<std::string> splitArgumentFile(const std::string &text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    std::size_t line = 1;
    std::size_t i = 0;
    auto fail = [&line](const std::string &what) {
        throw std::runtime_error("line " + std::to_string(line) + ": " + what);
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\0')
            fail("a NUL byte, which no argument can hold");
        if (isSpace(c)) {
            if (c == '\n')
                ++line;
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        if (c == '#' && !inArgument) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        inArgument = true;
        if (c != '\'' && c != '"') {
            current += c;
            ++i;
            continue;
        }
        const std::size_t opened = line;
        ++i;
        for (;;) {
            if (i >= text.size())
                throw std::runtime_error("line " + std::to_string(opened) + ": the quote " +
                                         std::string(1, c) + " opened here is not closed");
            const char q = text[i];
            if (q == '\0')
                fail("a NUL byte, which no argument can hold");
            if (q == c) {
                ++i;
                break;
            }
            if (q == '\n')
                ++line;
            if (c == '"' && q == '\\' && i + 1 < text.size() &&
                (text[i + 1] == '"' || text[i + 1] == '\\')) {
                current += text[i + 1];
                i += 2;
                continue;
            }
            current += q;
            ++i;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

} // namespace formats
