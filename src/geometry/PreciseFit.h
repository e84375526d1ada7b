#pragma once
#include "geometry/AlignmentPairs.h"
#include "geometry/Parameters.h"

namespace geometry {

// Polishes the coordinate search's result to the minimum of the same objective (the sum of
// squared distances between each blue point and its red partner mapped into blue coordinates)
// with a damped least-squares method (Levenberg-Marquardt), over the parameters that the number
// of pairs fits: the offsets for one pair; the offsets, blue rotation and one blue scale for
// two; all twelve for three or more, each fitted skew kept within the search's bounds. Entries
// not fitted keep their values. Never returns a vector worse than `start`.
ParameterVector PolishFit(const AlignmentPairs& pairs, const ParameterVector& start);

}  // namespace geometry
