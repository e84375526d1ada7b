#pragma once
#include <array>
#include <memory>
#include <span>
#include <vector>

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
// The evaluator derives the transform once per call.
//
// The coordinate search varies one coordinate at a time. focus() tells the objective which: it
// then keeps, for every pair, the red point carried through the stages of the mapping that do
// not depend on that coordinate, and a candidate that differs from the focused vector in that
// coordinate alone is evaluated from there. Every stage is computed by the same operations in
// the same order either way, so the value is the same to the last bit.
class Objective {
public:
    explicit Objective(AlignmentPairs pairs);
    ~Objective();
    Objective(Objective&&) noexcept;

    double operator()(std::span<const double> candidate, int level) const;
    // The objective where it is below `bound`; otherwise some value not below it (the sum may
    // stop once it reaches the bound). What the search needs to compare a move with its best.
    double below(std::span<const double> candidate, int level, double bound) const;
    // Candidates to come equal `base` except in coordinate k (at this level's layout).
    void focus(std::span<const double> base, std::size_t k, int level) const;

    struct Focus;

private:
    // Sum of the terms of pairs [0, count) under a full 12-entry vector.
    double SumOfTerms(const double* fullVector, std::size_t count, double bound) const;

    AlignmentPairs pairs_;
    std::unique_ptr<Focus> focus_;
};

// One call of the objective: SolverPlugin(candidate, level) for the given pairs.
double SolverPlugin(std::span<const double> candidate, int level, const AlignmentPairs& pairs);

}  // namespace geometry
