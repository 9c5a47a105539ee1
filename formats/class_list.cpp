#include "formats/class_list.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace formats {

namespace {

// The JVM keeps a class's id in a 32-bit int.
constexpr std::int64_t kLargestId = 0x7fffffff;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Reads a line field by field, the fields parted by blanks.
class Fields {
  public:
    explicit Fields(std::string_view line) : line_(line) {}

    // The next field, empty at the end of the line.
    std::string_view next() {
        skipBlanks();
        const std::size_t start = at_;
        while (at_ < line_.size() && !isBlank(line_[at_]))
            ++at_;
        return line_.substr(start, at_ - start);
    }

    // The next field without reading past it.
    std::string_view peek() {
        const std::size_t kept = at_;
        const std::string_view field = next();
        at_ = kept;
        return field;
    }

    // The rest of the line, without the blanks around it.
    std::string_view rest() {
        skipBlanks();
        std::size_t end = line_.size();
        while (end > at_ && isBlank(line_[end - 1]))
            --end;
        const std::string_view text = line_.substr(at_, end - at_);
        at_ = line_.size();
        return text;
    }

  private:
    void skipBlanks() {
        while (at_ < line_.size() && isBlank(line_[at_]))
            ++at_;
    }

    std::string_view line_;
    std::size_t at_ = 0;
};

std::optional<std::int64_t> idOf(std::string_view text) {
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kLargestId)
        return std::nullopt;
    return value;
}

struct ClassLine {
    std::string_view name;
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> super;
    std::vector<std::int64_t> interfaces;
    std::optional<std::string_view> source;
};

// A class line's fields, each at most once; absent when a field is unknown or its
// value is missing or no id.
std::optional<ClassLine> readClassLine(std::string_view line) {
    Fields fields(line);
    ClassLine read;
    read.name = fields.next();
    if (read.name.empty())
        return std::nullopt;
    bool interfacesRead = false;
    for (std::string_view field = fields.next(); !field.empty(); field = fields.next()) {
        if (field == "id:" && !read.id) {
            read.id = idOf(fields.next());
            if (!read.id)
                return std::nullopt;
        } else if (field == "super:" && !read.super) {
            read.super = idOf(fields.next());
            if (!read.super)
                return std::nullopt;
        } else if (field == "interfaces:" && !interfacesRead) {
            interfacesRead = true;
            while (const std::optional<std::int64_t> id = idOf(fields.peek())) {
                read.interfaces.push_back(*id);
                fields.next();
            }
            if (read.interfaces.empty())
                return std::nullopt;
        } else if (field == "source:") {
            read.source = fields.rest();
            if (read.source->empty())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return read;
}

// What makes two lines the same class: its name, and for a custom loader's class the
// file it came from. A line holds no line feed, so the two cannot run together.
std::string classKey(const ClassLine &line) {
    std::string key(line.name);
    if (line.source) {
        key += '\n';
        key += *line.source;
    }
    return key;
}

void appendId(std::string &text, const char *field, std::int64_t id) {
    text += field;
    text += std::to_string(id);
}

} // namespace

std::string mergeClassLists(const std::vector<std::string_view> &lists) {
    std::string merged;
    std::unordered_map<std::string, std::optional<std::int64_t>> listed; // with its id
    std::unordered_set<std::string_view> directives;
    std::int64_t nextId = 0;
    for (std::size_t index = 0; index < lists.size(); ++index) {
        const std::string_view list = lists[index];
        // This list's ids, to the ids their classes have in the merged list.
        std::unordered_map<std::int64_t, std::int64_t> ids;
        auto mapped = [&ids](std::int64_t id) -> std::optional<std::int64_t> {
            const auto found = ids.find(id);
            if (found == ids.end())
                return std::nullopt;
            return found->second;
        };
        for (std::size_t start = 0; start < list.size();) {
            std::size_t end = list.find('\n', start);
            if (end == std::string_view::npos)
                end = list.size();
            const std::string_view line = list.substr(start, end - start);
            start = end + 1;
            if (line.empty() || line.front() == '#' || isBlank(line.front()))
                continue;
            if (line.front() == '@') {
                if (directives.insert(line).second) {
                    merged += line;
                    merged += '\n';
                }
                continue;
            }
            const std::optional<ClassLine> read = readClassLine(line);
            if (!read)
                continue;
            std::optional<std::int64_t> super;
            if (read->super && !(super = mapped(*read->super)))
                continue;
            std::vector<std::int64_t> interfaces;
            for (const std::int64_t id : read->interfaces)
                if (const std::optional<std::int64_t> each = mapped(id))
                    interfaces.push_back(*each);
            if (interfaces.size() != read->interfaces.size())
                continue;

            std::string key = classKey(*read);
            if (const auto earlier = listed.find(key); earlier != listed.end()) {
                if (read->id && earlier->second)
                    ids[*read->id] = *earlier->second;
                continue;
            }
            std::optional<std::int64_t> id;
            if (read->id) {
                // The first list keeps its ids; a later one's follow all used so far.
                id = index == 0 ? *read->id : nextId;
                if (*id > kLargestId)
                    continue;
                ids[*read->id] = *id;
                nextId = std::max(nextId, *id + 1);
            }
            listed.emplace(std::move(key), id);

            merged += read->name;
            if (id)
                appendId(merged, " id: ", *id);
            if (super)
                appendId(merged, " super: ", *super);
            if (!interfaces.empty()) {
                merged += " interfaces:";
                for (const std::int64_t each : interfaces)
                    appendId(merged, " ", each);
            }
            if (read->source) {
                merged += " source: ";
                merged += *read->source;
            }
            merged += '\n';
        }
    }
    return merged;
}

} // namespace formats
