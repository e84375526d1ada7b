#include "geometry/Solver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace geometry {

int Solver(std::span<double> v, int level, const Objective& objective) {
    const std::size_t count = v.size();
    std::vector<double> best(v.begin(), v.end());
    std::vector<double> trial(v.begin(), v.end());
    std::vector<double> step(count, 1.0);
    double f = objective(trial, level);
    std::array<double, 4> hist{0.0, 0.0, 0.0, 0.0};  // newest first
    int sweeps = 0;

    for (;;) {
        hist = {f, hist[0], hist[1], hist[2]};
        ++sweeps;
        for (std::size_t k = 0; k < count; ++k) {
            trial = best;
            objective.focus(best, k, level);
            const double s = step[k];
            const double b = best[k];
            bool improved = false;
            const double moves[12] = {-1.0,     1.0,      0.05 * s,  0.25 * s, s,  2 * s,
                                      10 * s,   -0.05 * s, -0.25 * s, -s,      -2 * s, -10 * s};
            // The objective of a vector already evaluated in this visit is known: moves can meet
            // (+s is +1.0 while the step is 1), and b + d can be b itself once d is tiny.
            std::array<double, 13> tried, values;
            std::size_t known = 0;
            tried[known] = b, values[known++] = f;
            for (double d : moves) {
                trial[k] = b + d;
                std::size_t j = 0;
                while (j < known && std::memcmp(&tried[j], &trial[k], sizeof(double)) != 0) ++j;
                // Only whether a move beats f matters for a move that does not: its sum may stop
                // once it reaches f (a stored value stays at or above any later f).
                const double g = j < known ? values[j] : objective.below(trial, level, f);
                if (j == known) tried[known] = trial[k], values[known++] = g;
                if (g < f) {
                    f = g;
                    best[k] = b + d;
                    step[k] = d;
                    improved = true;
                }
            }
            if (!improved) step[k] = step[k] * 0.1;
        }
        const double high = std::max({f, hist[0], hist[1], hist[2], hist[3]});
        const double low = std::min({f, hist[0], hist[1], hist[2], hist[3]});
        if (sweeps >= MaximumSweeps || high - low < ConvergenceSpread) break;
    }
    std::copy(best.begin(), best.end(), v.begin());
    return sweeps;
}

}  // namespace geometry
