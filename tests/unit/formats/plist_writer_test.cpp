// The property-list writer against the reader: dates, which libplist holds as 32-bit
// whole seconds and microseconds.
#include "formats/plist_reader.hpp"
#include "formats/plist_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using formats::Date;
using formats::parsePropertyList;
using formats::PlistFormat;
using formats::Value;
using formats::writePropertyList;

TEST(PropertyListWriter, DatesKeepTheirFractionAndStayInLibplistsRange) {
    constexpr double latest = std::numeric_limits<std::int32_t>::max();
    constexpr double earliest = std::numeric_limits<std::int32_t>::min();
    const struct {
        double written, read;
    } cases[] = {
        {6.25, 6.25},       {-1.5, -1.5},
        {86400.0, 86400.0}, {1e12, latest}, // a conversion to 32 bits would be undefined
        {-1e12, earliest},  {std::nan(""), 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        std::optional<Value> root =
            parsePropertyList(writePropertyList(Value(Date{c.written}), PlistFormat::Binary));
        ASSERT_TRUE(root && std::holds_alternative<Date>(root->v));
        EXPECT_NEAR(std::get<Date>(root->v).secondsSince2001, c.read, 1e-6);
    }
}
