#include "formats/plist_reader.hpp"

#include "formats/unicode.hpp"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace formats {

namespace {

struct TreeFree {
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using Tree = std::unique_ptr<void, TreeFree>;

struct MallocFree {
    void operator()(void *memory) const { std::free(memory); }
};
template <typename T> using Owned = std::unique_ptr<T, MallocFree>;

// Where a problem lies, built as the walk unwinds: the innermost component first.
class Place {
  public:
    void addKey(const std::string &key) { components_.push_back("\"" + key + "\""); }
    void addIndex(std::uint64_t index) { components_.push_back(std::to_string(index)); }
    bool empty() const { return components_.empty(); }
    // A top-level key as it is, every inner component in brackets; "the top level"
    // when there is none.
    std::string text() const {
        if (components_.empty())
            return "the top level";
        std::string out = components_.back();
        if (out.front() == '"')
            out = out.substr(1, out.size() - 2);
        for (auto it = components_.rbegin() + 1; it != components_.rend(); ++it)
            out += "[" + *it + "]";
        return out;
    }

  private:
    std::vector<std::string> components_;
};

// What is wrong with a text, if anything.
enum class TextFault { None, NotUtf8, ZeroCharacter, LoneSurrogate, SurrogateCodePoint };

// The fault of text that is not valid UTF-8.
TextFault utf8Fault(std::string_view text) {
    return holdsEncodedSurrogate(text) ? TextFault::SurrogateCodePoint : TextFault::NotUtf8;
}

std::string describe(TextFault fault) {
    switch (fault) {
    case TextFault::NotUtf8:
        return "is not valid UTF-8";
    case TextFault::ZeroCharacter:
        return "holds a zero character";
    case TextFault::LoneSurrogate:
        return "holds a UTF-16 surrogate without its partner";
    case TextFault::SurrogateCodePoint:
        return "holds a surrogate code point (U+D800 to U+DFFF), which is no character";
    case TextFault::None:
        break;
    }
    return "is fine";
}

// A node that cannot be expressed as a value: the list as a whole is rejected.
struct Unreadable {
    std::string problem; // what is wrong, without its place
    bool inKey = false;  // the problem is in a key of the dictionary at `place`
    Place place = {};

    std::string text() const {
        if (inKey)
            return (place.empty() ? "a top-level key " : "a key in " + place.text() + " ") +
                   problem;
        return "the value at " + place.text() + " " + problem;
    }
};

// Nesting deeper than this is refused rather than risk the stack on hostile input; no
// real Info.plist or strings file comes anywhere near it.
constexpr std::size_t maximumDepth = 512;

// Reads a big-endian unsigned number of `size` bytes the way libplist 2.2.0 does (only
// the last eight bytes of a longer one count).
std::uint64_t bigEndian(std::string_view bytes, std::size_t offset, std::size_t size) {
    if (size > 8) {
        offset += size - 8;
        size = 8;
    }
    std::uint64_t number = 0;
    for (std::size_t index = 0; index < size; ++index)
        number = number << 8 | static_cast<unsigned char>(bytes[offset + index]);
    return number;
}

// Looks over a binary list's objects before libplist builds its tree, for what
// libplist 2.2.0 cannot survive: it copies an object each time it is referred to, so a
// few hundred bytes of shared references expand to billions of nodes; it recurses once
// per level, so deep nesting overflows the stack; and a UTF-16 text holding a zero
// character makes it abort the process (an assertion) when read as a key. The walk
// follows the same references from the root as libplist does.
class BinaryListCheck {
  public:
    explicit BinaryListCheck(std::string_view bytes) : bytes_(bytes) {}

    // Empty when the list may be handed to libplist, else what is wrong with it.
    std::string problem() {
        if (acceptable())
            return {};
        if (text_)
            return text_->text();
        return general_;
    }

  private:
    bool acceptable() {
        constexpr std::size_t headerSize = 8, trailerSize = 32;
        if (bytes_.size() < headerSize + trailerSize)
            return true; // libplist refuses it by itself
        std::size_t trailer = bytes_.size() - trailerSize;
        offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
        referenceSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
        objectCount_ = bigEndian(bytes_, trailer + 8, 8);
        std::uint64_t root = bigEndian(bytes_, trailer + 16, 8);
        tableOffset_ = bigEndian(bytes_, trailer + 24, 8);
        if (offsetSize_ == 0 || referenceSize_ == 0 || objectCount_ == 0 ||
            tableOffset_ < headerSize || tableOffset_ >= trailer ||
            objectCount_ > (trailer - tableOffset_) / offsetSize_ || root >= objectCount_)
            return true; // libplist refuses it by itself
        shapes_.assign(objectCount_, Shape{});
        return visit(root, 1);
    }

    enum class State : std::uint8_t { Unvisited, Visiting, Done };
    struct Shape {
        State state = State::Unvisited;
        std::size_t height = 0;  // levels from this object down
        std::uint64_t nodes = 0; // nodes once every reference is copied
    };
    static constexpr std::uint64_t maximumNodes = std::uint64_t{1} << 22;

    std::string_view bytes_;
    std::size_t offsetSize_ = 0, referenceSize_ = 0;
    std::uint64_t objectCount_ = 0, tableOffset_ = 0;
    std::vector<Shape> shapes_;
    // Why the walk stopped: a text's fault and its place, or something else.
    std::optional<Unreadable> text_;
    std::string general_;

    bool fail(const char *why) {
        general_ = why;
        return false;
    }

    bool failText(TextFault fault) {
        text_ = Unreadable{describe(fault)};
        return false;
    }

    // A text object's fault: a zero character in an ASCII or UTF-16 text, a surrogate
    // without its partner in a UTF-16 one. Absent when it runs past the objects.
    std::optional<TextFault> textFault(std::uint64_t offset, unsigned char kind) {
        auto count = countAt(offset);
        if (!count)
            return std::nullopt;
        if (kind == 0x50) {
            if (count->first > tableOffset_ - count->second)
                return std::nullopt;
            std::string_view text = bytes_.substr(count->second, count->first);
            return text.find('\0') == std::string_view::npos ? TextFault::None
                                                             : TextFault::ZeroCharacter;
        }
        if (count->first > (tableOffset_ - count->second) / 2)
            return std::nullopt;
        std::u16string units = unitsAt(count->second, count->first);
        if (units.find(u'\0') != std::u16string::npos)
            return TextFault::ZeroCharacter;
        return utf16ToUtf8(units) ? TextFault::None : TextFault::LoneSurrogate;
    }

    std::u16string unitsAt(std::uint64_t start, std::uint64_t count) const {
        std::u16string units;
        units.reserve(count);
        for (std::uint64_t unit = 0; unit < count; ++unit)
            units += static_cast<char16_t>(bigEndian(bytes_, start + 2 * unit, 2));
        return units;
    }

    // A key's text for naming its place; "?" when it is no text, or none fit to show.
    std::string keyText(std::uint64_t object) {
        if (object >= objectCount_)
            return "?";
        std::uint64_t offset = bigEndian(bytes_, tableOffset_ + object * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= tableOffset_)
            return "?";
        unsigned char kind = static_cast<unsigned char>(bytes_[offset]) & 0xF0;
        auto count = countAt(offset);
        if (!count)
            return "?";
        if (kind == 0x50 && count->first <= tableOffset_ - count->second) {
            std::string text(bytes_.substr(count->second, count->first));
            return isValidUtf8(text) ? text : "?";
        }
        if (kind == 0x60 && count->first <= (tableOffset_ - count->second) / 2)
            return utf16ToUtf8(unitsAt(count->second, count->first)).value_or("?");
        return "?";
    }

    // The element count that follows a marker and where the elements start; absent
    // when it runs past the objects.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> countAt(std::uint64_t offset) {
        std::uint64_t count = static_cast<unsigned char>(bytes_[offset]) & 0x0F;
        std::uint64_t start = offset + 1;
        if (count != 0x0F)
            return std::make_pair(count, start);
        if (start >= tableOffset_)
            return std::nullopt;
        unsigned char marker = static_cast<unsigned char>(bytes_[start]);
        std::size_t size = std::size_t{1} << (marker & 0x0F);
        if ((marker & 0xF0) != 0x10 || size > 8 || start + 1 + size > tableOffset_)
            return std::nullopt;
        return std::make_pair(bigEndian(bytes_, start + 1, size), start + 1 + size);
    }

    // Whether the object and everything under it may be handed to libplist, `depth`
    // being its own level. Recursion stops at the nesting limit, so it stays shallow.
    bool visit(std::uint64_t object, std::size_t depth) {
        if (object >= objectCount_)
            return fail("it refers to an object it does not hold");
        if (depth > maximumDepth)
            return fail("it nests deeper than 512 levels");
        Shape &shape = shapes_[object];
        if (shape.state == State::Visiting)
            return fail("it holds a value inside itself");
        if (shape.state == State::Done)
            return depth + shape.height - 1 <= maximumDepth ||
                   fail("it nests deeper than 512 levels");
        shape.state = State::Visiting;
        std::uint64_t offset = bigEndian(bytes_, tableOffset_ + object * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= tableOffset_)
            return fail("an object lies outside the list");
        unsigned char kind = static_cast<unsigned char>(bytes_[offset]) & 0xF0;
        std::size_t height = 1;
        std::uint64_t nodes = 1;
        if (kind == 0x50 || kind == 0x60) { // an ASCII or a UTF-16 text
            auto fault = textFault(offset, kind);
            if (!fault)
                return fail("a text runs past the objects");
            if (*fault != TextFault::None)
                return failText(*fault);
        } else if (kind == 0xA0 || kind == 0xC0 || kind == 0xD0) { // array, set, dictionary
            auto count = countAt(offset);
            if (!count)
                return fail("a collection runs past the objects");
            std::uint64_t references = kind == 0xD0 ? 2 * count->first : count->first;
            if (count->first > tableOffset_ ||
                references > (tableOffset_ - count->second) / referenceSize_)
                return fail("a collection runs past the objects");
            auto reference = [&](std::uint64_t index) {
                return bigEndian(bytes_, count->second + index * referenceSize_, referenceSize_);
            };
            for (std::uint64_t index = 0; index < references; ++index) {
                std::uint64_t child = reference(index);
                if (!visit(child, depth + 1)) {
                    if (!text_)
                        return false;
                    if (kind != 0xD0)
                        text_->place.addIndex(index);
                    else if (index < count->first) // the key itself, a text
                        text_->inKey = true;
                    else
                        text_->place.addKey(keyText(reference(index - count->first)));
                    return false;
                }
                const Shape &inner = shapes_[child];
                height = std::max(height, inner.height + 1);
                nodes += inner.nodes;
                if (nodes > maximumNodes)
                    return fail("its shared values expand past four million");
            }
        }
        // shapes_ never grows during the walk, so `shape` still refers to this object.
        shape = Shape{State::Done, height, nodes};
        return true;
    }
};

// The deepest element nesting of an XML text, counted the way libplist reads tags: a
// tag runs to the next ">", and one ending in "/>" is empty. Comments, CDATA sections,
// processing instructions and declarations nest nothing.
std::size_t xmlNesting(std::string_view text) {
    std::size_t depth = 0, deepest = 0, at = 0;
    auto skipPast = [&](std::string_view end) {
        std::size_t found = text.find(end, at);
        at = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while ((at = text.find('<', at)) != std::string_view::npos) {
        std::string_view rest = text.substr(at);
        if (rest.substr(0, 4) == "<!--") {
            skipPast("-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            skipPast("]]>");
        } else if (rest.substr(0, 2) == "<?") {
            skipPast("?>");
        } else if (rest.substr(0, 2) == "<!") {
            skipPast(">");
        } else {
            std::size_t end = text.find('>', at);
            if (end == std::string_view::npos)
                break;
            if (rest.substr(0, 2) == "</")
                depth = depth > 0 ? depth - 1 : 0;
            else if (text[end - 1] != '/')
                deepest = std::max(deepest, ++depth);
            at = end + 1;
        }
    }
    return deepest;
}

std::string takeKey(char *text) {
    Owned<char> owner(text);
    if (!text)
        return std::string();
    std::string result(text);
    if (!isValidUtf8(result))
        throw Unreadable{describe(utf8Fault(result)), true};
    return result;
}

Value convert(plist_t node, std::size_t depth);

Value convertDictionary(plist_t node, std::size_t depth) {
    Dictionary dictionary;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    Owned<void> iteratorOwner(iterator);
    for (;;) {
        char *key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &key, &item);
        std::string name = takeKey(key);
        if (!item)
            break;
        try {
            dictionary.set(name, convert(item, depth + 1));
        } catch (Unreadable &failure) {
            failure.place.addKey(name);
            throw;
        }
    }
    return dictionary;
}

Value convertArray(plist_t node, std::size_t depth) {
    Array array;
    std::uint32_t count = plist_array_get_size(node);
    array.reserve(count);
    for (std::uint32_t index = 0; index < count; ++index) {
        plist_t item = plist_array_get_item(node, index);
        if (!item)
            throw Unreadable{"is missing"};
        try {
            array.push_back(convert(item, depth + 1));
        } catch (Unreadable &failure) {
            failure.place.addIndex(index);
            throw;
        }
    }
    return array;
}

Value convert(plist_t node, std::size_t depth) {
    if (depth > maximumDepth)
        throw Unreadable{"nests deeper than 512 levels"};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Value(flag != 0);
    }
    case PLIST_UINT: {
        std::uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return Value(static_cast<std::int64_t>(number));
    }
    case PLIST_UID: {
        std::uint64_t number = 0;
        plist_get_uid_val(node, &number);
        return Value(static_cast<std::int64_t>(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return Value(number);
    }
    case PLIST_STRING: {
        // The pointer and length, not plist_get_string_val: that one aborts the process
        // when a text holds a zero character.
        std::uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        std::string result = text ? std::string(text, length) : std::string();
        if (!isValidUtf8(result))
            throw Unreadable{describe(utf8Fault(result))};
        return Value(std::move(result));
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // libplist 2.2.0 hands back the whole seconds cut toward zero and the size of
        // the fraction without its sign, so a date before 2001 is the seconds less the
        // fraction. (Less than a second before 2001 it gives no sign at all, and it cuts
        // the fraction to whole microseconds.)
        const double fraction = microseconds / 1e6;
        return Value(Date{seconds < 0 ? seconds - fraction : seconds + fraction});
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        Data data;
        if (bytes)
            data.bytes.assign(bytes, bytes + length);
        return Value(std::move(data));
    }
    case PLIST_ARRAY:
        return convertArray(node, depth);
    case PLIST_DICT:
        return convertDictionary(node, depth);
    case PLIST_KEY:
    case PLIST_NONE:
        break;
    }
    throw Unreadable{"is of no known kind"};
}

} // namespace

std::optional<Value> parsePropertyList(const std::string &bytes) {
    return readPropertyList(bytes).value;
}

PropertyListRead readPropertyList(const std::string &bytes) {
    std::string_view content(bytes);
    // Foundation reads an XML list that starts with a UTF-8 byte-order mark; libplist
    // does not, so the mark is dropped here.
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    if (content.size() > std::numeric_limits<std::uint32_t>::max())
        return {std::nullopt, "it is larger than 4 GiB"};
    if (content.substr(0, 8) == "bplist00") {
        if (std::string problem = BinaryListCheck(content).problem(); !problem.empty())
            return {std::nullopt, problem};
    } else {
        // libplist aborts on a zero byte inside an XML text; XML allows none anywhere.
        // Nesting is limited here as well as in the conversion, since libplist recurses
        // while it parses and frees.
        if (content.find('\0') != std::string_view::npos)
            return {std::nullopt, "it holds a zero byte"};
        if (xmlNesting(content) > maximumDepth)
            return {std::nullopt, "it nests deeper than 512 levels"};
    }
    // libplist may return without setting the root, so it starts out null.
    plist_t root = nullptr;
    plist_from_memory(content.data(), static_cast<std::uint32_t>(content.size()), &root);
    if (!root)
        return {};
    Tree tree(root);
    try {
        return {convert(root, 0), {}};
    } catch (const Unreadable &failure) {
        return {std::nullopt, failure.text()};
    }
}

} // namespace formats
