#pragma once
#include <optional>

#include "geometry/AlignmentPairs.h"
#include "geometry/Parameters.h"

namespace geometry {

// The result of fitting the parameters to the alignment pairs: the whole vector (entries the
// fit does not determine keep their defaults) and the number of sweeps, absent when there was
// nothing to fit.
struct FitResult {
    ParameterVector parameters = DefaultParameters;
    std::optional<int> sweeps;
};

// One pair fits the two offsets; two pairs add the blue rotation and one blue scale used for
// both axes; three or more fit all twelve parameters. Every fit starts from the defaults.
FitResult FitAlignment(const AlignmentPairs& pairs);

}  // namespace geometry
