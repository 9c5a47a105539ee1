// The text of a real number in a debug line is the shortest that reads back as it,
// as std::to_chars gives it where the C++ library has it.
#include "core/text.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string toChars(double value) {
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(error, std::errc()) << value;
    return std::string(buffer, end);
}

TEST(ShortestDecimal, ReadsBackAsTheValueInTheShorterNotation) {
    const std::pair<double, const char *> cases[] = {
        {0.25, "0.25"},
        {10.9, "10.9"},
        {100, "100"},
        {-3, "-3"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-4, "1e-04"},
        {1.5e-7, "1.5e-07"},
        {0.001, "0.001"},
        {1e16, "1e+16"},
        {123456789012345680000.0, "123456789012345683968"},
        {1e23, "1e+23"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {0.0, "0"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(core::shortestDecimal(value), expected) << expected;
}

TEST(ShortestDecimal, SaysWhatToCharsSaysForAnyDouble) {
    // Doubles from every part of the range: random bit patterns, and random values
    // with few digits, which is where the choice between the notations is close.
    std::mt19937_64 random(20261231);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isnan(value))
            continue;
        ASSERT_EQ(core::shortestDecimal(value), toChars(value)) << "bits " << std::hex << bits;
        const double shortValue = static_cast<double>(random() % 100000) *
                                  std::pow(10.0, static_cast<int>(random() % 60) - 30);
        ASSERT_EQ(core::shortestDecimal(shortValue), toChars(shortValue)) << shortValue;
    }
}

} // namespace
