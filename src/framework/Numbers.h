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

}  // namespace framework
