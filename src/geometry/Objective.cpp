#include "geometry/Objective.h"

#include <algorithm>

#include "geometry/Diagnostics.h"
#include "geometry/Parameters.h"
#include "geometry/Transform.h"

namespace geometry {
namespace {

// The sum, in pair order from 0.0, of the squared distances between each blue point and its
// red partner mapped into blue coordinates. The terms are computed a block at a time, which the
// compiler vectorises (the per-call quantities of the mapping are hoisted out of the loop), and
// added one by one: the additions form one chain, and working in blocks lets the processor
// compute the next block while the chain runs.
__attribute__((target_clones("avx512f", "avx2", "default"))) double SumOfRedToBlueTerms(
    const TransformTerms& t, const double* __restrict bx, const double* __restrict by,
    const double* __restrict rx, const double* __restrict ry, std::size_t count) {
    constexpr std::size_t Block = 16;
    auto term = [&](std::size_t i) {
        double x = rx[i], y = ry[i];
        MapRedToBlue(t, x, y);
        const double dx = bx[i] - x;
        const double dy = by[i] - y;
        return dx * dx + dy * dy;
    };
    double sum = 0.0;
    std::size_t i0 = 0;
    for (; i0 + Block <= count; i0 += Block) {
        double terms[Block];
        for (std::size_t j = 0; j < Block; ++j) terms[j] = term(i0 + j);
        for (std::size_t j = 0; j < Block; ++j) sum += terms[j];
    }
    for (; i0 < count; ++i0) sum += term(i0);
    return sum;
}

}  // namespace

Objective::Objective(AlignmentPairs pairs) : pairs_(pairs) {}

double Objective::SumOfTerms(const double* fullVector, std::size_t count) const {
    return SumOfRedToBlueTerms(TransformTerms::From(fullVector), pairs_.blueX.data(),
                               pairs_.blueY.data(), pairs_.redX.data(), pairs_.redY.data(), count);
}

double Objective::operator()(std::span<const double> candidate, int level) const {
    const int n = pairs_.upperBound();
    switch (level) {
        case 0: {
            if (n != 0) ShowMessage("error 0 in SolverPlugin");
            ParameterVector full = DefaultParameters;
            std::copy_n(candidate.begin(), std::min<std::size_t>(2, candidate.size()), full.begin());
            return SumOfTerms(full.data(), std::min<std::size_t>(1, pairs_.size()));
        }
        case 1: {
            if (n != 1) ShowMessage("error 1 in SolverPlugin");
            ParameterVector full = DefaultParameters;
            std::copy_n(candidate.begin(), std::min<std::size_t>(4, candidate.size()), full.begin());
            if (candidate.size() >= 4) full[BScaleV] = candidate[3];
            return SumOfTerms(full.data(), std::min<std::size_t>(2, pairs_.size()));
        }
        case 2: {
            for (int k = BSkewH; k <= RSkewV && k < static_cast<int>(candidate.size()); ++k) {
                if (candidate[k] < -FittedSkewLimit || candidate[k] > FittedSkewLimit)
                    return SkewPenalty;
            }
            if (candidate.size() == ParameterCount) return SumOfTerms(candidate.data(), pairs_.size());
            // A vector of another length goes through AnyShift pair by pair, which reports it.
            double sum = 0.0;
            for (std::size_t i = 0; i < pairs_.size(); ++i) {
                double x = pairs_.redX[i], y = pairs_.redY[i];
                AnyShift(candidate, x, y, RedSide, true);
                const double dx = pairs_.blueX[i] - x;
                const double dy = pairs_.blueY[i] - y;
                sum += dx * dx + dy * dy;
            }
            return sum;
        }
        default:
            return 0.0;
    }
}

double SolverPlugin(std::span<const double> candidate, int level, const AlignmentPairs& pairs) {
    return Objective(pairs)(candidate, level);
}

}  // namespace geometry
