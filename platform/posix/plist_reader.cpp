#include "platform/posix/plist_reader.hpp"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace platform::posix {

namespace {

struct TreeFree {
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using Tree = std::unique_ptr<void, TreeFree>;

struct MallocFree {
    void operator()(void *memory) const { std::free(memory); }
};
template <typename T> using Owned = std::unique_ptr<T, MallocFree>;

// A node that cannot be expressed as a value: the list as a whole is rejected.
struct Unreadable {};

// Nesting deeper than this is refused rather than risk the stack on hostile input; no
// real Info.plist or strings file comes anywhere near it.
constexpr int maximumDepth = 512;

std::string takeText(char *text) {
    Owned<char> owner(text);
    if (!text)
        return std::string();
    std::string result(text);
    if (!isValidUtf8(result))
        throw Unreadable{};
    return result;
}

Value convert(plist_t node, int depth);

Value convertDictionary(plist_t node, int depth) {
    Dictionary dictionary;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    Owned<void> iteratorOwner(iterator);
    for (;;) {
        char *key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &key, &item);
        std::string name = takeText(key);
        if (!item)
            break;
        dictionary.set(name, convert(item, depth + 1));
    }
    return dictionary;
}

Value convertArray(plist_t node, int depth) {
    Array array;
    std::uint32_t count = plist_array_get_size(node);
    array.reserve(count);
    for (std::uint32_t index = 0; index < count; ++index) {
        plist_t item = plist_array_get_item(node, index);
        if (!item)
            throw Unreadable{};
        array.push_back(convert(item, depth + 1));
    }
    return array;
}

Value convert(plist_t node, int depth) {
    if (depth > maximumDepth)
        throw Unreadable{};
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
        char *text = nullptr;
        plist_get_string_val(node, &text);
        return Value(takeText(text));
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return Value(Date{seconds + microseconds / 1e6});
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
    throw Unreadable{};
}

} // namespace

std::optional<Value> parsePropertyList(const std::string &bytes) {
    std::string_view content(bytes);
    // Foundation reads an XML list that starts with a UTF-8 byte-order mark; libplist
    // does not, so the mark is dropped here.
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    if (content.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    // libplist may return without setting the root, so it starts out null.
    plist_t root = nullptr;
    plist_from_memory(content.data(), static_cast<std::uint32_t>(content.size()), &root);
    if (!root)
        return std::nullopt;
    Tree tree(root);
    try {
        return convert(root, 0);
    } catch (const Unreadable &) {
        return std::nullopt;
    }
}

bool isValidUtf8(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[index]);
        if (lead < 0x80) {
            ++index;
            continue;
        }
        std::size_t length;
        char32_t codePoint, minimum;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, codePoint = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, codePoint = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, codePoint = lead & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (text.size() - index < length)
            return false;
        for (std::size_t offset = 1; offset < length; ++offset) {
            unsigned char next = static_cast<unsigned char>(text[index + offset]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

} // namespace platform::posix
