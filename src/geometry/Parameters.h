#pragma once
#include <array>

namespace geometry {

inline constexpr int ParameterCount = 12;
using ParameterVector = std::array<double, ParameterCount>;

// Entry order of the parameter vector, as the twelve edit fields show it.
enum Parameter : int {
    OffsetV = 0,  // moves points horizontally, in percent of the canvas edge
    OffsetH = 1,  // moves points vertically
    BRotate = 2,
    BScaleH = 3,
    BScaleV = 4,
    RRotate = 5,
    RScaleH = 6,
    RScaleV = 7,
    BSkewH = 8,
    RSkewH = 9,
    BSkewV = 10,
    RSkewV = 11,
};

// The identity transform.
inline constexpr ParameterVector DefaultParameters{0, 0, 0, 100, 100, 0, 100, 100, 0, 0, 0, 0};

// What each entry means and in which unit, in words for the user (the fields' tooltips).
inline constexpr const char* ParameterUnits[ParameterCount] = {
    "Horizontal offset, in percent of the canvas edge", "Vertical offset, in percent of the canvas edge",
    "Rotation of the blue image, in degrees",           "Horizontal scale of the blue image, in percent",
    "Vertical scale of the blue image, in percent",     "Rotation of the red image, in degrees",
    "Horizontal scale of the red image, in percent",    "Vertical scale of the red image, in percent",
    "Horizontal skew of the blue image, -100 to 100",   "Horizontal skew of the red image, -100 to 100",
    "Vertical skew of the blue image, -100 to 100",     "Vertical skew of the red image, -100 to 100",
};

}  // namespace geometry
