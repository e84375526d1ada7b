/*
 * Checks three number helpers against tables of cases. Format writes a value by a digit pattern,
 * Val reads the leading number of a text and ToInteger truncates a double to int. Each loop
 * reports the failing input alongside the expectation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/Numbers.h"

using framework::Format;
using framework::ToInteger;
using framework::Val;

TEST(Numbers, FormatsThePatterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // Digits after the point set the rounded decimals (0.26 gives "0.3"). Leading zeros pad the
    // integer part after the sign, so -3 with "00" gives "-03". A wider value is not cut: 100
    // gives "100".
    const Case cases[] = {
        {100, "0.0", "100.0"}, {0, "0.0", "0.0"},         {-10, "0.0", "-10.0"},
        {12.34, "0.0", "12.3"}, {0.26, "0.0", "0.3"},     {1e6, "0.0", "1000000.0"},
        {0.35, "0.00", "0.35"}, {0.07, "0.00", "0.07"},   {12.5, "0.00", "12.50"},
        {2, "00", "02"},        {99, "00", "99"},         {100, "00", "100"},
        {0, "00", "00"},        {-3, "00", "-03"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(Numbers, LenientParseTakesTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    // Only the longest valid decimal prefix counts, so "1e" stops at 1, "1,5" at 1 and "10.0.1" at
    // 10. Hex, "inf" and "nan" yield 0 rather than their usual meanings.
    const Case cases[] = {
        {"12.5", 12.5}, {"12.5abc", 12.5}, {"abc", 0},   {"", 0},       {"-3", -3},
        {"+4.5", 4.5},  {"  7", 7},        {"1e3", 1000}, {"1e", 1},     {"2E-2x", 0.02},
        {".5", 0.5},    {"-.5", -0.5},     {".", 0},     {"-", 0},      {"1,5", 1},
        {"0x10", 0},    {"inf", 0},        {"nan", 0},   {"10.0.1", 10}, {"100.0", 100},
    };
    for (const Case& c : cases) EXPECT_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    // Out-of-range exponents saturate to infinity, and underflow gives zero.
    EXPECT_EQ(Val("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Val("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Val("1e-400"), 0.0);
}

TEST(Numbers, DoubleToIntegerTruncatesAndIsDefinedEverywhere) {
    constexpr int max = std::numeric_limits<int>::max();
    constexpr int min = std::numeric_limits<int>::min();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int result;
    };
    // NaN gives 0; anything past the int range, infinities included, clamps to the nearest limit
    // after truncation toward zero.
    const Case cases[] = {
        {1.9, 1},       {-1.9, -1},     {0.5, 0},          {-0.5, 0},
        {255.99, 255},  {std::nan(""), 0}, {inf, max},     {-inf, min},
        {1e300, max},   {-1e300, min},  {2147483647.5, max}, {-2147483648.9, min},
        {2147483646.7, 2147483646},     {-2147483647.9, -2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(ToInteger(c.value), c.result) << c.value;
}
