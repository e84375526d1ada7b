#pragma once
#include <optional>
#include <vector>

#include "geometry/AlignmentPairs.h"
#include "geometry/TransformModels.h"

namespace analysis {

// Which model the used pairs support: the plainest one that no richer model beats by more than
// the pairs' own scatter and its extra parameters allow. A richer model nested in no plainer
// one's family is tested against the plainest it contains:
//   similarity ⊂ affine ⊂ projective,  affine ⊂ polynomial 2 ⊂ polynomial 3.
// Each test is the F-test of the two least-squares fits at 1 % (the scatter taken as the richer
// fit's residual variance, and never below a quarter of a canvas pixel: exact pairs are still
// placed to a pixel's grid). The spline, which passes through every pair, is supported when the
// best of the others leaves the pairs significantly beyond that floor and its own leave-one-out
// error is clearly below theirs, with fifteen pairs or more.

struct ModelAdvice {
    std::optional<geometry::ModelKind> supported;  // none: fewer pairs than any model needs to tell
    std::vector<geometry::ModelKind> tooFew;       // richer models these pairs cannot test
};

// `pairs` in canvas fractions, `canvasSize` canvas pixels to one; `leaveOneOutRms` the models'
// leave-one-out RMS (canvas pixels), of which the spline's and the best other's are used.
ModelAdvice AdviseModel(const geometry::AlignmentPairs& pairs, double canvasSize,
                        const std::vector<std::pair<geometry::ModelKind, double>>& leaveOneOutRms);

// P(F > f) for an F distribution of (d1, d2) degrees of freedom.
double FTail(double f, double d1, double d2);

}  // namespace analysis
