// Reads arbitrary bytes as a property list and, when they are one, writes the value in
// each form and reads it back twice: what the reader gives, the writer must write, and
// what comes back must come back again unchanged, so that reader and writer agree on
// every value (bundle-make writes its Info.plist this way and reads it back). The
// first pass may lose what a form cannot hold (libplist's XML dates keep whole seconds).
// A failure leaves its input as a regression input.
#include "formats/plist_reader.hpp"
#include "formats/plist_writer.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace {

using formats::Value;

[[noreturn]] void fail(const char *what, const std::string &detail = {}) {
    std::fprintf(stderr, "%s %s\n", what, detail.c_str());
    std::abort();
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(const Value &a, const Value &b) {
    if (a.v.index() != b.v.index())
        return false;
    return std::visit(
        [&](const auto &left) {
            using T = std::decay_t<decltype(left)>;
            const T &right = std::get<T>(b.v);
            if constexpr (std::is_same_v<T, double>) {
                return sameBits(left, right);
            } else if constexpr (std::is_same_v<T, formats::Date>) {
                // libplist 2.2.0 cuts a binary date's fraction to whole microseconds as
                // it reads it, so a date may come back a microsecond earlier.
                return std::fabs(left.secondsSince2001 - right.secondsSince2001) <= 1.5e-6;
            } else if constexpr (std::is_same_v<T, formats::Data>) {
                return left.bytes == right.bytes;
            } else if constexpr (std::is_same_v<T, formats::Array>) {
                if (left.size() != right.size())
                    return false;
                for (std::size_t i = 0; i < left.size(); ++i)
                    if (!same(left[i], right[i]))
                        return false;
                return true;
            } else if constexpr (std::is_same_v<T, formats::Dictionary>) {
                const auto &l = left.entries();
                const auto &r = right.entries();
                if (l.size() != r.size())
                    return false;
                for (std::size_t i = 0; i < l.size(); ++i)
                    if (l[i].first != r[i].first || !same(l[i].second, r[i].second))
                        return false;
                return true;
            } else {
                return left == right;
            }
        },
        a.v);
}

// The value written in the form and read back; absent when libplist cannot write it.
std::optional<Value> throughForm(const Value &value, formats::PlistFormat format) {
    std::string written;
    try {
        written = formats::writePropertyList(value, format);
    } catch (const std::exception &) {
        return std::nullopt; // refused, not written wrong
    }
    formats::PropertyListRead read = formats::readPropertyList(written);
    if (!read.value)
        fail("the written list does not read back:", read.problem);
    return read.value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using formats::PlistFormat;
    formats::PropertyListRead read =
        formats::readPropertyList(std::string(reinterpret_cast<const char *>(data), size));
    if (!read.value)
        return 0;
    for (PlistFormat format : {PlistFormat::Binary, PlistFormat::Xml}) {
        std::optional<Value> once = throughForm(*read.value, format);
        if (!once)
            continue;
        std::optional<Value> twice = throughForm(*once, format);
        if (!twice || !same(*once, *twice))
            fail(format == PlistFormat::Xml ? "XML:" : "binary:",
                 "the value read back changes when written again");
    }
    return 0;
}
