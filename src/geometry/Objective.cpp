#include "geometry/Objective.h"

#include <algorithm>

#include "geometry/Diagnostics.h"
#include "geometry/Parameters.h"
#include "geometry/Transform.h"

namespace geometry {
namespace {

// Red point into blue coordinates and squared distance to the blue partner, for pair i. The
// operations are those of MapPoint for the red side, in the same order, so each term has the
// same bits as the direct evaluation.
inline double Term(const TransformTerms& t, double D, double skewProduct, double halfKH,
                   double halfKV, const double* bx, const double* by, const double* rx,
                   const double* ry, std::size_t i) {
    const double a = 0.5 + (rx[i] - 0.5) * t.sRH;
    const double b = 0.5 + (ry[i] - 0.5) * t.sRV;
    const double a1 = a + (b - 0.5) * t.kRH;
    const double b1 = b + (a - 0.5) * t.kRV;
    const double X = 0.5 + t.cosR * (a1 - 0.5) - t.sinR * (b1 - 0.5);
    const double Y = 0.5 + t.sinR * (a1 - 0.5) + t.cosR * (b1 - 0.5);
    const double X1 = X - t.oX;
    const double Y1 = Y - t.oY;
    const double U = 0.5 + t.cosB * (X1 - 0.5) - t.sinB * (Y1 - 0.5);
    const double V = 0.5 + t.sinB * (X1 - 0.5) + t.cosB * (Y1 - 0.5);
    const double u = (U - V * t.kBH - skewProduct + halfKH) / D;
    const double w = (V - U * t.kBV - skewProduct + halfKV) / D;
    const double x = 0.5 + (u - 0.5) / t.sBH;
    const double y = 0.5 + (w - 0.5) / t.sBV;
    const double dx = bx[i] - x;
    const double dy = by[i] - y;
    return dx * dx + dy * dy;
}

// The sum of the terms of pairs [0, count), added in pair order from 0.0. The terms are computed
// a block at a time, which the compiler vectorises, and added one by one; the additions form
// one chain, and working in blocks lets the processor compute the next block while the chain
// runs.
__attribute__((target_clones("avx512f", "avx2", "default"))) double SumOfRedToBlueTerms(
    const TransformTerms& t, const double* __restrict bx, const double* __restrict by,
    const double* __restrict rx, const double* __restrict ry, std::size_t count) {
    constexpr std::size_t Block = 16;
    const double D = 1 - t.kBH * t.kBV;
    const double skewProduct = 0.5 * t.kBV * t.kBH;
    const double halfKH = 0.5 * t.kBH;
    const double halfKV = 0.5 * t.kBV;
    double sum = 0.0;
    std::size_t i0 = 0;
    for (; i0 + Block <= count; i0 += Block) {
        double terms[Block];
        for (std::size_t j = 0; j < Block; ++j)
            terms[j] = Term(t, D, skewProduct, halfKH, halfKV, bx, by, rx, ry, i0 + j);
        for (std::size_t j = 0; j < Block; ++j) sum += terms[j];
    }
    for (; i0 < count; ++i0) sum += Term(t, D, skewProduct, halfKH, halfKV, bx, by, rx, ry, i0);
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
