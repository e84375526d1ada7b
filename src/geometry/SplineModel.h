#pragma once
#include <string>
#include <vector>

#include "geometry/AlignmentPairs.h"
#include "geometry/Mapping.h"

namespace geometry::models {

// The thin-plate spline through the pairs (blue to red canvas fractions; the kernel r² log r
// with an affine part, `smoothing` on the kernel's diagonal), with the reverse spline as the
// first guess of its inverse; null with the problem when the pairs do not determine it.
SharedMapping SplineOf(const AlignmentPairs& pairs, double smoothing, std::string& problem);
// Each pair's leave-one-out error in closed form (Rippa's), NaN where the system gives none.
std::vector<double> SplineLeaveOneOut(const AlignmentPairs& pairs, double smoothing);

}  // namespace geometry::models
