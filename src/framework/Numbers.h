#pragma once
#include <string>
#include <string_view>

namespace framework {

// Formats a number with one of the patterns the program uses: "0.0" and "0.00" (at least one
// digit before the point, that many after, rounded) and "00" (a whole number of at least two
// digits). Independent of the locale.
std::string Format(double value, std::string_view pattern);

// The lenient conversion of a text: the number at its start (after leading blanks: an optional
// sign, digits, an optional fraction and exponent), anything after it ignored; 0 when the text
// does not start with a number.
double Val(std::string_view text);

// Double to Integer, truncating toward zero. Defined for every Double: NaN gives 0 and values
// beyond the Integer range saturate at its ends.
int ToInteger(double value);
// A drawing position in whole pixels: truncated toward zero like ToInteger, but kept within
// ±PixelLimit (NaN goes to -PixelLimit), far outside any canvas, so that the rectangles built
// on it (a position plus a size, grown by a margin) never overflow.
inline constexpr int PixelLimit = 1 << 24;
int ToPixel(double value);
// A line's ends in whole pixels (ToPixel), the line first cut to the square of ±PixelLimit so
// that it keeps its direction; a line wholly outside it (or not finite) becomes a point at
// (-PixelLimit, -PixelLimit), which no canvas shows.
struct PixelLine {
    int x1, y1, x2, y2;
};
PixelLine ToPixelLine(double x1, double y1, double x2, double y2);

}  // namespace framework
