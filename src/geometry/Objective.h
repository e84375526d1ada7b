#pragma once
#include <span>

#include "geometry/AlignmentPairs.h"

namespace geometry {

inline constexpr double SkewPenalty = 1e300;
inline constexpr double FittedSkewLimit = 50.0;

// The fit objective: the sum, in pair order from 0.0, of the squared distances between each
// blue point and its red partner mapped into blue coordinates by the candidate vector.
//   level 0: candidate (offset V, offset H), one pair expected;
//   level 1: candidate (offsets, blue rotation, one blue scale for both axes), two pairs;
//   level 2: a full 12-entry vector, all pairs; a fitted skew beyond +-50 costs 1e300;
//   any other level: 0.0.
// The evaluator derives the transform once per call and allocates nothing.
class Objective {
public:
    explicit Objective(AlignmentPairs pairs);

    double operator()(std::span<const double> candidate, int level) const;

private:
    // Sum of the terms of pairs [0, count) under a full 12-entry vector.
    double SumOfTerms(const double* fullVector, std::size_t count) const;

    AlignmentPairs pairs_;
};

// One call of the objective: SolverPlugin(candidate, level) for the given pairs.
double SolverPlugin(std::span<const double> candidate, int level, const AlignmentPairs& pairs);

}  // namespace geometry
