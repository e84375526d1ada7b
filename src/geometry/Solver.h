#pragma once
#include <span>

#include "geometry/Objective.h"

namespace geometry {

inline constexpr int MaximumSweeps = 100;
inline constexpr double ConvergenceSpread = 0.00001;

// Cyclic coordinate search: minimises the objective at `level` over v, in place. Each sweep
// tries twelve moves on every coordinate in turn and keeps the strictly best; it stops when the
// objective values at the start of the last four sweeps and now lie within 0.00001 of each
// other, or after 100 sweeps. Returns the number of sweeps made.
int Solver(std::span<double> v, int level, const Objective& objective);

}  // namespace geometry
