/*
 * Picks how much of the parameter vector the Solver fits from the number of pairs, and copies the
 * solved values back.
 */
#include "geometry/BestFit.h"

#include <array>

#include "geometry/Solver.h"

namespace geometry {

FitResult FitAlignment(const AlignmentPairs& pairs) {
    FitResult result;
    const Objective objective(pairs);
    const int n = pairs.upperBound();
    // n is the last index: 0 means one pair, 1 two; no pairs leaves sweeps empty.
    if (n == 0) {
        std::array<double, 2> v{0, 0};
        result.sweeps = Solver(v, 0, objective);
        result.parameters[OffsetV] = v[0];
        result.parameters[OffsetH] = v[1];
    } else if (n == 1) {
        std::array<double, 4> v{0, 0, 0, 100};
        result.sweeps = Solver(v, 1, objective);
        for (int i = 0; i < 4; ++i) result.parameters[i] = v[i];
        result.parameters[BScaleV] = v[3];
    } else if (n >= 2) {
        result.sweeps = Solver(result.parameters, 2, objective);
    }
    return result;
}

}  // namespace geometry
