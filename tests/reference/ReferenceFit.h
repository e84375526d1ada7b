#pragma once
#include <array>
#include <vector>

// A plain, line-by-line transcription of the transform, the fit objective, the coordinate search
// and the best-fit driver, with nothing hoisted or cached. The program's fast path must give
// exactly the same bits; tests and benchmarks compare against this.
namespace reference {

struct Pairs {
    // point[side][i]: side 0 blue, 1 red.
    std::array<std::vector<double>, 2> x, y;
};

void AnyShift(const std::vector<double>& v, double& x, double& y, int side, bool apply);
double SolverPlugin(const std::vector<double>& candidate, int level, const Pairs& pairs);
int Solver(std::vector<double>& v, int level, const Pairs& pairs);

struct Fit {
    std::vector<double> parameters;
    int sweeps = -1;  // -1: the solver was not called
};
Fit FindAlignment(const Pairs& pairs);

}  // namespace reference
