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

}  // namespace geometry
