#include "tools/manual_page/manual_page.hpp"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace manual_page {

namespace {

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::size_t indentation(const std::string &line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

std::string trimmed(const std::string &text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// An entry's line: two spaces, then an option ("-x", "--name") or an argument file
// ("@FILE").
bool isEntry(const std::string &line) {
    return line.size() > 3 && line.starts_with("  ") && (line[2] == '-' || line[2] == '@');
}

// The column the descriptions start at: the one most lines agree on, counting each
// continuation line's indentation and each entry's first text after a gap of two
// spaces.
std::size_t descriptionColumn(const std::vector<std::string> &lines) {
    std::map<std::size_t, int> votes;
    for (const std::string &line : lines) {
        if (isEntry(line)) {
            const std::size_t gap = line.find("  ", 2);
            if (gap != std::string::npos && indentation(line.substr(gap)) + gap < line.size())
                ++votes[gap + indentation(line.substr(gap))];
        } else if (indentation(line) > 2 && indentation(line) < line.size()) {
            ++votes[indentation(line)];
        }
    }
    std::size_t best = 0;
    int most = 0;
    for (const auto &[column, count] : votes)
        if (count > most) {
            best = column;
            most = count;
        }
    return best;
}

// "--jar PATH", "-h, --help", "@FILE": options bold, their arguments italic.
std::string roffTerm(const std::string &term) {
    std::string out;
    std::istringstream words(term);
    for (std::string word; words >> word;) {
        if (!out.empty())
            out += " ";
        std::string comma;
        if (word.ends_with(",")) {
            comma = ",";
            word.pop_back();
        }
        if (word.starts_with("-")) {
            out += "\\fB" + roffText(word) + "\\fR";
        } else if (word.starts_with("@")) {
            out += "\\fB@\\fR\\fI" + roffText(word.substr(1)) + "\\fR";
        } else {
            out += "\\fI" + roffText(word) + "\\fR";
        }
        out += comma;
    }
    return out;
}

// A line of running text, which roff fills.
std::string roffLine(const std::string &text) {
    return roffText(trimmed(text));
}

std::string optionsSection(const std::string &usage) {
    const std::vector<std::string> lines = linesOf(usage);
    std::size_t first = 0;
    while (first < lines.size() && !isEntry(lines[first]))
        ++first;
    if (first == lines.size())
        throw std::runtime_error("the usage lists no option");
    const std::size_t column = descriptionColumn(lines);
    std::string out;
    enum class Block { None, Entry, Paragraph } block = Block::None;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (trimmed(line).empty()) {
            block = Block::None;
            continue;
        }
        if (isEntry(line)) {
            // The term runs to the description column, or, for a term as wide as the
            // column, to the gap after it.
            std::size_t split = column;
            if (column < 3 || line.size() <= column || line[column - 1] != ' ')
                split = std::min(line.find("  ", 2), line.size());
            out += ".TP\n" + roffTerm(line.substr(2, split - 2)) + "\n";
            if (split < line.size() && !trimmed(line.substr(split)).empty())
                out += roffLine(line.substr(split)) + "\n";
            block = Block::Entry;
            continue;
        }
        const bool continues =
            block == Block::Paragraph || (block == Block::Entry && indentation(line) > 2);
        if (continues) {
            out += roffLine(line) + "\n";
            continue;
        }
        const std::string text = trimmed(line);
        if (text.starts_with("Exit status:"))
            out += ".SH \"EXIT STATUS\"\n" + roffLine(text.substr(12)) + "\n";
        else
            out += ".PP\n" + roffLine(text) + "\n";
        block = Block::Paragraph;
    }
    return out;
}

} // namespace

std::string roffText(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (out.starts_with(".") || out.starts_with("'"))
        out = "\\&" + out;
    return out;
}

std::string manualPage(const std::string &pageTemplate, const std::string &usage,
                       const std::string &version) {
    std::string out;
    bool placed = false;
    for (std::string line : linesOf(pageTemplate)) {
        if (line == "@OPTIONS@") {
            out += optionsSection(usage);
            placed = true;
            continue;
        }
        for (std::size_t at = line.find("@VERSION@"); at != std::string::npos;
             at = line.find("@VERSION@", at + version.size()))
            line.replace(at, 9, version);
        out += line + "\n";
    }
    if (!placed)
        throw std::runtime_error("the template has no @OPTIONS@ line");
    return out;
}

} // namespace manual_page
