#pragma once
#include <string>
#include <vector>

#include "geometry/AlignmentPairs.h"
#include "geometry/Mapping.h"

namespace geometry::models {

// The projective map through the pairs (blue to red canvas fractions): the normalised direct
// linear solution, then Gauss-Newton steps on the red distances; null with the problem when the
// pairs do not determine one.
SharedMapping ProjectiveOf(const AlignmentPairs& pairs, std::string& problem);
// Each pair's distance from where the projective map fitted to the others puts it (NaN where
// none), for pairs that determine the map.
std::vector<double> ProjectiveLeaveOneOut(const AlignmentPairs& pairs);

}  // namespace geometry::models
