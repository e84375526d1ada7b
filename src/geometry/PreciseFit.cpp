/*
 * Refines a fitted parameter vector by damped least squares (Levenberg-Marquardt) on the pairs'
 * residuals. FreeParameters chooses which entries move from the pair count and converts between
 * the full vector and an unbounded search vector, passing skews through atanh and tanh. PolishFit
 * repeatedly builds a numerical Jacobian of Residuals, solves the damped normal equations, and
 * keeps only steps that lower the squared residual sum.
 */
#include "geometry/PreciseFit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Objective.h"
#include "geometry/Transform.h"

namespace geometry {

namespace {

// The parameters a fit level moves, and how each free value becomes a vector entry. Skews are
// reached through tanh, so that every free value stays within the bounds the search keeps.
class FreeParameters {
public:
    // One pair moves only the offsets, two pairs also move rotation and one horizontal scale, and
    // more pairs move every entry below ParameterCount.
    FreeParameters(std::size_t pairCount, const ParameterVector& start) : start_(start) {
        if (pairCount == 1) entries_ = {OffsetV, OffsetH};
        else if (pairCount == 2) entries_ = {OffsetV, OffsetH, BRotate, BScaleH};
        else for (int i = 0; i < ParameterCount; ++i) entries_.push_back(i);
    }
    int size() const { return static_cast<int>(entries_.size()); }

    Eigen::VectorXd freeValues() const {
        Eigen::VectorXd u(size());
        for (int j = 0; j < size(); ++j) {
            const double v = start_[entries_[j]];
            // The clamp keeps atanh finite when a starting skew sits exactly at ±Limit, where v /
            // Limit would be ±1.
            u[j] = IsSkew(entries_[j]) ? Limit * std::atanh(std::clamp(v / Limit, -Inside, Inside)) : v;
        }
        return u;
    }
    ParameterVector vector(const Eigen::VectorXd& u) const {
        ParameterVector v = start_;
        for (int j = 0; j < size(); ++j) v[entries_[j]] = IsSkew(entries_[j]) ? Limit * std::tanh(u[j] / Limit) : u[j];
        if (entries_.size() == 4) v[BScaleV] = v[BScaleH];  // two pairs: one scale for both axes
        return v;
    }

private:
    // This holds only while every skew entry is numbered at or after BSkewH.
    static bool IsSkew(int entry) { return entry >= BSkewH; }
    static constexpr double Limit = FittedSkewLimit;
    static constexpr double Inside = 1 - 1e-12;

    ParameterVector start_;
    std::vector<int> entries_;
};

// Blue point minus the red partner mapped into blue coordinates, x and y of each pair in turn.
Eigen::VectorXd Residuals(const AlignmentPairs& pairs, const ParameterVector& v) {
    const TransformTerms t = TransformTerms::From(v.data());
    Eigen::VectorXd r(2 * pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        double x = pairs.redX[i], y = pairs.redY[i];
        MapRedToBlue(t, x, y);
        r[2 * i] = pairs.blueX[i] - x;
        r[2 * i + 1] = pairs.blueY[i] - y;
    }
    return r;
}

}  // namespace

ParameterVector PolishFit(const AlignmentPairs& pairs, const ParameterVector& start) {
    // With no pairs there is nothing to fit, so the start comes back unchanged.
    if (pairs.size() == 0) return start;
    const FreeParameters free(pairs.size(), start);
    const int m = free.size();
    Eigen::VectorXd u = free.freeValues();
    Eigen::VectorXd r = Residuals(pairs, free.vector(u));
    double cost = r.squaredNorm();
    double lambda = 1e-3;

    // The loop stops after 200 iterations, or once the cost is non-finite or exactly zero.
    for (int iteration = 0; iteration < 200 && std::isfinite(cost) && cost > 0; ++iteration) {
        // The Jacobian by central differences, each step scaled to its parameter.
        Eigen::MatrixXd J(r.size(), m);
        for (int j = 0; j < m; ++j) {
            // The step is relative for large values and absolute near zero: u = 500 gives h =
            // 5e-4, and u = 0.2 gives h = 1e-6.
            const double h = 1e-6 * std::max(1.0, std::abs(u[j]));
            Eigen::VectorXd up = u, down = u;
            up[j] += h;
            down[j] -= h;
            J.col(j) = (Residuals(pairs, free.vector(up)) - Residuals(pairs, free.vector(down))) / (2 * h);
        }
        const Eigen::MatrixXd A = J.transpose() * J;
        const Eigen::VectorXd g = J.transpose() * r;
        // A non-finite or vanishing gradient leaves no direction to follow.
        if (!g.allFinite() || g.norm() < 1e-300) break;

        bool accepted = false;
        while (!accepted && lambda < 1e16) {
            Eigen::MatrixXd damped = A;
            // The floor of 1e-12 still damps a parameter whose Jacobian column is zero, which
            // keeps the matrix solvable.
            for (int j = 0; j < m; ++j) damped(j, j) += lambda * std::max(A(j, j), 1e-12);
            const Eigen::VectorXd delta = damped.ldlt().solve(-g);
            const Eigen::VectorXd next = u + delta;
            const Eigen::VectorXd rNext = Residuals(pairs, free.vector(next));
            const double nextCost = rNext.squaredNorm();
            if (delta.allFinite() && nextCost < cost) {
                const double gain = cost - nextCost;
                u = next;
                r = rNext;
                cost = nextCost;
                // A success divides lambda by 3 and a failure multiplies it by 4, so 1e-3 that
                // fails twice becomes 1.6e-2.
                lambda = std::max(lambda / 3, 1e-12);
                accepted = true;
                if (gain <= 1e-15 * cost) return free.vector(u);  // no longer moving
            } else {
                lambda *= 4;
            }
        }
        // If lambda passes 1e16 without any cost decrease, further damping cannot help.
        if (!accepted) break;
    }
    const ParameterVector polished = free.vector(u);
    // The polished vector is kept only if its cost is no higher than the start's.
    return Residuals(pairs, polished).squaredNorm() <= Residuals(pairs, start).squaredNorm() ? polished : start;
}

}  // namespace geometry
