#pragma once
#include <array>

namespace geometry {

// One straight piece of a freehand line, in canvas fractions of the image it is anchored in:
// start x, start y, end x, end y, and 1.0 when it begins a stroke (0.0 when it continues one).
using Segment = std::array<double, 5>;

inline constexpr int StrokeStart = 4;  // index of the stroke-start mark

}  // namespace geometry
