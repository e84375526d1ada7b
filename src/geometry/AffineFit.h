#pragma once
#include <array>
#include <optional>
#include <vector>

namespace geometry {

// One correspondence: (x, y) in one grid and (u, v) where it lies in the other.
struct Correspondence {
    double x, y, u, v;
};

// The least-squares affine map u = m0 x + m1 y + m2, v = m3 x + m4 y + m5 through the
// correspondences; none for fewer than three or for points all on one line.
std::optional<std::array<double, 6>> FitAffine(const std::vector<Correspondence>& pairs);

}  // namespace geometry
