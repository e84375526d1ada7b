/*
 * Converts between doubles and text and whole pixels without depending on the locale. Format
 * builds its three patterns on FixedDecimals, which uses std::to_chars in fixed notation. Val
 * scans the longest numeric prefix by hand and passes exactly that span to std::from_chars.
 * ToInteger and ToPixel clamp doubles into integer ranges, and ToPixelLine clips a segment to the
 * ±PixelLimit square before converting its ends with ToPixel. The functions share no state and may
 * be called in any order.
 */
#include "framework/Numbers.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace framework {
namespace {

// to_chars rounds to the requested number of decimals, for example 3.14159 with 2 gives "3.14";
// NaN and the infinities get fixed spellings instead.
std::string FixedDecimals(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buffer[400];  // the longest finite double in fixed notation has 309 integer digits
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminator, so the string is built from the buffer start up to
    // result.ptr.
    return std::string(buffer, result.ptr);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string Format(double value, std::string_view pattern) {
    if (pattern == "0.0") return FixedDecimals(value, 1);
    if (pattern == "0.00") return FixedDecimals(value, 2);
    if (pattern == "00") {
        // Rounding comes first (std::round sends halves away from zero, so 2.5 becomes 3), then
        // the sign is split off and the digits padded: 7.6 gives "08" and -3.2 gives "-03". The
        // IsDigit test keeps "NaN" from being padded.
        const std::string text = FixedDecimals(std::round(value), 0);
        const bool negative = text[0] == '-';
        const std::string digits = text.substr(negative ? 1 : 0);
        const std::string padded = digits.size() < 2 && IsDigit(digits[0]) ? "0" + digits : digits;
        return negative ? "-" + padded : padded;
    }
    // Any other pattern is rejected with std::invalid_argument rather than formatted loosely.
    throw std::invalid_argument("unsupported number pattern");
}

// Traced on " -12.5e3xyz": the blank is skipped, the sign kept, the mantissa is "12.5", the
// exponent "e3" is taken, and scanning stops at 'x', giving -12500. ".5" and "5." both count as
// numbers. "4e" gives 4, because an 'e' with no digits is left out.
double Val(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t mantissaStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    bool anyDigit = i > mantissaStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        anyDigit = anyDigit || i > fractionStart;
    }
    // With no digit in the mantissa, as in "", "-" or ".", the result is 0 whatever follows.
    if (!anyDigit) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent joins the number only when a digit follows its optional sign; otherwise i
        // stays at the end of the mantissa.
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    // from_chars takes no leading '+'.
    std::size_t first = start;
    // Indexing at start is in range here, because anyDigit guarantees at least one character from
    // there on.
    if (text[first] == '+') ++first;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + first, text.data() + i, value);
    // On out-of-range input from_chars leaves value untouched, so the result is rebuilt from the
    // text. "1e999" gives +infinity, "-1e-999" gives -0.0, and "0e999" gives 0, since its mantissa
    // has no nonzero digit.
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow gives the signed infinity, underflow a signed zero.
        const bool negative = text[start] == '-';
        bool nonZeroMantissa = false;
        for (std::size_t k = mantissaStart; k < i && text[k] != 'e' && text[k] != 'E'; ++k)
            nonZeroMantissa = nonZeroMantissa || (IsDigit(text[k]) && text[k] != '0');
        // An 'e' found beyond the scanned prefix fails the e + 1 < i test, so it never marks the
        // exponent as negative.
        const std::size_t e = text.find_first_of("eE", mantissaStart);
        const bool negativeExponent = e != std::string_view::npos && e + 1 < i && text[e + 1] == '-';
        if (nonZeroMantissa && !negativeExponent)
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        return negative ? -0.0 : 0.0;
    }
    return value;
}

// The clamp limits convert exactly to double, so 3e9 gives INT_MAX and -2.7 gives -2. NaN is
// tested first, because it fails both comparisons.
int ToInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);  // truncates toward zero
}

}  // namespace framework

namespace framework {

// Liang-Barsky clipping: each of the four edges bounds the parameter range [t0, t1]. For the
// segment (0,0) to (2L,0), the right edge gives t = L / 2L = 0.5, so t1 = 0.5 and the result is
// (0,0) to (L,0).
PixelLine ToPixelLine(double x1, double y1, double x2, double y2) {
    constexpr double L = PixelLimit;
    const PixelLine nowhere{-PixelLimit, -PixelLimit, -PixelLimit, -PixelLimit};
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return nowhere;
    // Liang-Barsky: the part of the line with parameter t in [t0, t1] lies inside the square.
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 + L, L - x1, y1 + L, L - y1};
    for (int i = 0; i < 4; ++i) {
        // A zero p means the segment runs parallel to that edge; a negative q then puts it wholly
        // outside, and otherwise that edge imposes no limit.
        if (p[i] == 0) {
            if (q[i] < 0) return nowhere;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    // An empty parameter range means the segment misses the square entirely.
    if (t0 > t1) return nowhere;
    // Ends inside the square are kept exactly as they were.
    const double ax = t0 > 0 ? x1 + t0 * dx : x1, ay = t0 > 0 ? y1 + t0 * dy : y1;
    const double bx = t1 < 1 ? x1 + t1 * dx : x2, by = t1 < 1 ? y1 + t1 * dy : y2;
    return {ToPixel(ax), ToPixel(ay), ToPixel(bx), ToPixel(by)};
}

int ToPixel(double value) {
    // Every comparison with NaN is false, so NaN lands here along with values at or below
    // -PixelLimit. Values inside the range truncate toward zero, so -3.9 gives -3.
    if (!(value > -PixelLimit)) return -PixelLimit;  // NaN as well
    if (value >= PixelLimit) return PixelLimit;
    return static_cast<int>(value);
}

}  // namespace framework
