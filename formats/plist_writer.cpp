#include "formats/plist_writer.hpp"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>

namespace formats {

namespace {

struct PlistDeleter {
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};

plist_t toNode(const Value &value) {
    struct Visitor {
        plist_t operator()(const std::string &s) const { return plist_new_string(s.c_str()); }
        plist_t operator()(bool b) const { return plist_new_bool(b ? 1 : 0); }
        plist_t operator()(std::int64_t i) const {
            // libplist keeps integers unsigned; a negative one is its two's complement.
            return plist_new_uint(static_cast<std::uint64_t>(i));
        }
        plist_t operator()(double d) const { return plist_new_real(d); }
        plist_t operator()(const Date &d) const {
            // libplist holds a date as 32-bit whole seconds and microseconds: the
            // fraction is kept, and a date beyond that range is clamped to it (a plain
            // conversion of such a number is undefined).
            constexpr double earliest = std::numeric_limits<std::int32_t>::min();
            constexpr double latest = std::numeric_limits<std::int32_t>::max();
            const double time = std::isnan(d.secondsSince2001) ? 0.0 : d.secondsSince2001;
            double whole = std::floor(time);
            double micro = std::round((time - whole) * 1e6);
            if (micro >= 1e6)
                whole += 1, micro = 0;
            if (whole < earliest || whole > latest)
                whole = std::clamp(whole, earliest, latest), micro = 0;
            return plist_new_date(static_cast<std::int32_t>(whole),
                                  static_cast<std::int32_t>(micro));
        }
        plist_t operator()(const Data &d) const {
            return plist_new_data(reinterpret_cast<const char *>(d.bytes.data()), d.bytes.size());
        }
        plist_t operator()(const Array &a) const {
            plist_t array = plist_new_array();
            for (const auto &item : a)
                plist_array_append_item(array, toNode(item));
            return array;
        }
        plist_t operator()(const Dictionary &d) const {
            plist_t dict = plist_new_dict();
            for (const auto &[key, item] : d.entries())
                plist_dict_set_item(dict, key.c_str(), toNode(item));
            return dict;
        }
    };
    return std::visit(Visitor{}, value.v);
}

} // namespace

std::string writePropertyList(const Value &root, PlistFormat format) {
    std::unique_ptr<void, PlistDeleter> node(toNode(root));
    char *bytes = nullptr;
    std::uint32_t length = 0;
    if (format == PlistFormat::Xml)
        plist_to_xml(static_cast<plist_t>(node.get()), &bytes, &length);
    else
        plist_to_bin(static_cast<plist_t>(node.get()), &bytes, &length);
    if (!bytes)
        throw std::runtime_error("libplist could not write the property list.");
    std::string document(bytes, length);
    std::free(bytes); // what plist_to_xml_free and plist_to_bin_free do in libplist 2.2
    return document;
}

} // namespace formats
