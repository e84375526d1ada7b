/*
 * Exercises the transform models on synthetic canvas-fraction pairs drawn from known maps. Sample
 * places points in 0.1 to 0.9 and sends them through a map, adding optional Gaussian noise to the
 * red side. KnownMap supplies one map per kind, and Distance compares a fitted mapping with that
 * truth, scoring infinity where the mapping gives no point. Direction 0 of map goes blue to red
 * and direction 1 back, and the tests use both. A second group builds projective matrices whose
 * horizon crosses the canvas and checks fitting, inversion, leave-one-out and analysis on the side
 * where the pairs lie.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "analysis/FitAnalysis.h"
#include "geometry/TransformModels.h"

// The transform models: each recovers a map of its own kind from exact pairs, gives the least
// squares optimum from noisy ones, refuses what does not determine it with the problem named,
// falls back to the richest model the pairs determine, maps back what it maps (and says where it
// cannot), and knows each pair's leave-one-out error without refitting.

namespace {

using geometry::ModelKind;
using Map = std::function<void(double&, double&)>;
constexpr double Edge = 1000;  // canvas pixels per canvas fraction, for tolerances in pixels

// Four parallel columns, one entry per pair, which must stay the same length; view() passes them
// to the fitters as AlignmentPairs.
struct Pairs {
    std::vector<double> bx, by, rx, ry;
    geometry::AlignmentPairs view() const { return {bx, by, rx, ry}; }
    // Noise goes on the red point only, after mapping, so the blue point stays exact.
    void add(double x, double y, const Map& map, double noiseX = 0, double noiseY = 0) {
        double u = x, v = y;
        map(u, v);
        bx.push_back(x), by.push_back(y), rx.push_back(u + noiseX), ry.push_back(v + noiseY);
    }
};

// Positions and noise share one generator, so the same map, count, seed and noise always give the
// same pairs.
Pairs Sample(const Map& map, int count, unsigned seed, double noise = 0) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> inside(0.1, 0.9);
    // std::normal_distribution needs a positive spread, so zero noise builds it with 1; it is then
    // never drawn from, and the position draws match a noiseless sample.
    std::normal_distribution<double> error(0, noise > 0 ? noise : 1);
    Pairs p;
    for (int i = 0; i < count; ++i) {
        const double x = inside(random), y = inside(random);
        p.add(x, y, map, noise > 0 ? error(random) : 0, noise > 0 ? error(random) : 0);
    }
    return p;
}

// A known map of each kind, blue to red canvas fractions.
Map KnownMap(ModelKind kind) {
    switch (kind) {
    case ModelKind::Offset: return [](double& x, double& y) { x += 0.03, y -= 0.02; };
    case ModelKind::Similarity:
        return [](double& x, double& y) {
            const double c = 1.1 * std::cos(0.17), s = 1.1 * std::sin(0.17), u = c * x - s * y + 0.05, v = s * x + c * y - 0.08;
            x = u, y = v;
        };
    case ModelKind::Affine:
        return [](double& x, double& y) {
            const double u = 0.95 * x + 0.12 * y + 0.02, v = -0.07 * x + 1.08 * y - 0.03;
            x = u, y = v;
        };
    case ModelKind::Projective:
        return [](double& x, double& y) {
            const double w = 0.25 * x - 0.15 * y + 1.0;
            const double u = (1.05 * x + 0.1 * y + 0.02) / w, v = (-0.05 * x + 0.92 * y + 0.06) / w;
            x = u, y = v;
        };
    case ModelKind::Polynomial2:
        return [](double& x, double& y) {
            const double u = 0.02 + 0.97 * x + 0.05 * y + 0.08 * x * x - 0.04 * x * y + 0.03 * y * y;
            const double v = -0.01 + 0.03 * x + 1.02 * y - 0.05 * x * x + 0.06 * x * y + 0.02 * y * y;
            x = u, y = v;
        };
    case ModelKind::Polynomial3:
    // The spline shares the cubic map, which it cannot reproduce between pairs; it is checked only
    // at the pairs.
    case ModelKind::ThinPlateSpline:
        return [](double& x, double& y) {
            const double u = 0.02 + 0.97 * x + 0.05 * y + 0.08 * x * x - 0.04 * x * y + 0.06 * x * x * x - 0.03 * x * y * y;
            const double v = -0.01 + 0.03 * x + 1.02 * y - 0.05 * x * x + 0.04 * y * y * y + 0.02 * x * x * y;
            x = u, y = v;
        };
    }
    // Reached only for a kind outside the switch; calling the empty function throws
    // std::bad_function_call.
    return {};
}

const ModelKind AllKinds[] = {ModelKind::Offset,      ModelKind::Similarity,  ModelKind::Affine,
                              ModelKind::Projective,  ModelKind::Polynomial2, ModelKind::Polynomial3,
                              ModelKind::ThinPlateSpline};

// Distance in canvas fractions between the fitted and the true image of (x, y); infinity where the
// mapping refuses the point, so any tolerance check fails.
double Distance(const geometry::Mapping& mapping, const Map& truth, double x, double y) {
    double u = x, v = y, tu = x, tv = y;
    if (!mapping.map(u, v, 0)) return INFINITY;
    truth(tu, tv);
    return std::hypot(u - tu, v - tv);
}

}  // namespace

TEST(TransformModels, EachRecoversAMapOfItsOwnKindFromExactPairs) {
    for (ModelKind kind : AllKinds) {
        const Map truth = KnownMap(kind);
        const Pairs pairs = Sample(truth, 30, 3);
        const geometry::ModelFit fit = geometry::FitModel(kind, pairs.view());
        ASSERT_TRUE(fit.mapping) << geometry::ModelName(kind) << ": " << fit.problem;
        EXPECT_EQ(fit.kind, kind);
        double worst = 0;
        if (kind == ModelKind::ThinPlateSpline) {
            // The spline passes through every pair (and is no cubic between them).
            for (std::size_t i = 0; i < pairs.bx.size(); ++i) worst = std::max(worst, Distance(*fit.mapping, truth, pairs.bx[i], pairs.by[i]));
        } else {
            // Away from the pairs: 200 points inside the sampled area, each of which must agree
            // with the truth.
            std::mt19937 random(5);
            std::uniform_real_distribution<double> inside(0.15, 0.85);
            for (int k = 0; k < 200; ++k) worst = std::max(worst, Distance(*fit.mapping, truth, inside(random), inside(random)));
        }
        // 1e-6 pixels at 1000 pixels per fraction is 1e-9 canvas fractions.
        EXPECT_LT(worst * Edge, 1e-6) << geometry::ModelName(kind);
    }
    // The spline through pairs of an affine map is that affine map everywhere.
    const Map affine = KnownMap(ModelKind::Affine);
    // A thin plate spline of exact affine data needs no bending, so at a point between pairs,
    // (0.31, 0.77), it must still equal the affine map.
    const geometry::ModelFit spline = geometry::FitModel(ModelKind::ThinPlateSpline, Sample(affine, 20, 4).view());
    ASSERT_TRUE(spline.mapping);
    EXPECT_LT(Distance(*spline.mapping, affine, 0.31, 0.77) * Edge, 1e-6);
}

TEST(TransformModels, FromNoisyPairsTheFitIsTheLeastSquaresOptimum) {
    for (ModelKind kind : {ModelKind::Affine, ModelKind::Polynomial2, ModelKind::Polynomial3, ModelKind::Projective}) {
        // Noise of 0.5 / Edge is half a pixel of standard deviation on each red coordinate.
        const Pairs pairs = Sample(KnownMap(kind), 60, 9, 0.5 / Edge);
        const geometry::ModelFit fit = geometry::FitModel(kind, pairs.view());
        ASSERT_TRUE(fit.mapping) << fit.problem;
        // Sum of squared residuals over the pairs, used both for the fit and for every rival it is
        // compared with.
        auto squares = [&](const std::function<void(double&, double&)>& map) {
            double sum = 0;
            for (std::size_t i = 0; i < pairs.bx.size(); ++i) {
                double u = pairs.bx[i], v = pairs.by[i];
                map(u, v);
                sum += (u - pairs.rx[i]) * (u - pairs.rx[i]) + (v - pairs.ry[i]) * (v - pairs.ry[i]);
            }
            return sum;
        };
        const double fitted = squares([&](double& u, double& v) { fit.mapping->map(u, v, 0); });
        if (kind == ModelKind::Projective) {
            // No closed form to compare with: no nudge of any entry of the matrix does better.
            ASSERT_EQ(fit.coefficients.size(), 9u);
            // Eigen stores matrices column-major by default, so coefficients[k] becomes entry (k %
            // 3, k / 3).
            Eigen::Matrix3d h = Eigen::Map<const Eigen::Matrix3d>(fit.coefficients.data());
            // Entries 0 to 7: k = 2 is (2, 0), k = 7 is (1, 2); entry 8, (2, 2), is not nudged.
            for (int k = 0; k < 8; ++k)
                for (double nudge : {-1e-6, 1e-6}) {
                    Eigen::Matrix3d m = h;
                    // The step is relative for entries larger than 1 in size and 1e-6 otherwise:
                    // an entry of 1.05 moves by 1.05e-6.
                    m(k % 3, k / 3) += nudge * std::max(1.0, std::abs(m(k % 3, k / 3)));
                    const double other = squares([&](double& u, double& v) {
                        const Eigen::Vector3d q = m * Eigen::Vector3d(u, v, 1);
                        u = q.x() / q.z(), v = q.y() / q.z();
                    });
                    // The 1e-9 relative slack absorbs rounding in the sums, so only a real
                    // improvement by a nudge fails.
                    EXPECT_GE(other, fitted * (1 - 1e-9)) << "entry " << k;
                }
            continue;
        }
        // An independent fit: the normal equations over the plain monomials of x and y.
        const int degree = kind == ModelKind::Affine ? 1 : kind == ModelKind::Polynomial2 ? 2 : 3;
        // Monomials up to the degree: 3 for affine, 6 for degree 2, 10 for degree 3.
        const int terms = (degree + 1) * (degree + 2) / 2;
        Eigen::MatrixXd X(pairs.bx.size(), terms);
        Eigen::MatrixXd Y(pairs.bx.size(), 2);
        for (std::size_t i = 0; i < pairs.bx.size(); ++i) {
            int k = 0;
            for (int d = 0; d <= degree; ++d)
                for (int j = 0; j <= d; ++j) X(i, k++) = std::pow(pairs.bx[i], d - j) * std::pow(pairs.by[i], j);
            Y(i, 0) = pairs.rx[i], Y(i, 1) = pairs.ry[i];
        }
        // One LDLT solve of the normal equations handles both red coordinates as two columns.
        const Eigen::MatrixXd c = (X.transpose() * X).ldlt().solve(X.transpose() * Y);
        // Six points over the sampled area; the fit must match the independent solution there to
        // 1e-9, whatever basis FitModel uses inside.
        for (double x : {0.2, 0.5, 0.8})
            for (double y : {0.3, 0.6}) {
                Eigen::RowVectorXd row(terms);
                int k = 0;
                for (int d = 0; d <= degree; ++d)
                    for (int j = 0; j <= d; ++j) row(k++) = std::pow(x, d - j) * std::pow(y, j);
                double u = x, v = y;
                ASSERT_TRUE(fit.mapping->map(u, v, 0));
                EXPECT_NEAR(u, row.dot(c.col(0)), 1e-9) << geometry::ModelName(kind);
                EXPECT_NEAR(v, row.dot(c.col(1)), 1e-9) << geometry::ModelName(kind);
            }
    }
}

TEST(TransformModels, WhatDoesNotDetermineAModelIsRefusedWithItsProblemNamed) {
    const Map affine = KnownMap(ModelKind::Affine);
    Pairs line, fourWithThreeOnALine, shared, none;
    // Four points along y = 0.2 + 0.5 t, one line.
    for (double t : {0.1, 0.3, 0.5, 0.7}) line.add(t, 0.2 + 0.5 * t, affine);
    // (0.1, 0.1), (0.5, 0.5) and (0.9, 0.9) lie on the diagonal; only (0.2, 0.8) is off it.
    for (auto [x, y] : {std::pair{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.9}, {0.2, 0.8}}) fourWithThreeOnALine.add(x, y, affine);
    // The same blue point twice: two pairs but one distinct point on each side.
    shared.add(0.3, 0.3, affine);
    shared.add(0.3, 0.3, affine);
    // One pair past the limit; the expected message names 2000 and 2001, so it holds only while
    // MostSplinePairs is 2000.
    const Pairs tooMany = Sample(affine, geometry::MostSplinePairs + 1, 3);
    struct Case {
        const char* name;
        ModelKind kind;
        // Refers to the Pairs declared above, which outlive the cases array.
        const Pairs& pairs;
        const char* problem;
    };
    const Case cases[] = {
        {"no pairs", ModelKind::Affine, none, "there are no pairs"},
        {"affine on a line", ModelKind::Affine, line, "all the pairs lie on a line"},
        {"spline on a line", ModelKind::ThinPlateSpline, line, "all the pairs lie on a line"},
        {"projective, three of four on a line", ModelKind::Projective, fourWithThreeOnALine,
         "three of the four pairs lie on a line"},
        {"similarity through one point twice", ModelKind::Similarity, shared,
         "the pairs have 1 distinct points on a side, fewer than the 2 it needs (pairs share a point)"},
        {"a spline of more pairs than it takes", ModelKind::ThinPlateSpline, tooMany,
         "it takes at most 2000 pairs (2001 are used): leave some out of the fit, or choose a polynomial"},
    };
    for (const Case& c : cases) {
        const geometry::ModelFit fit = geometry::FitModel(c.kind, c.pairs.view());
        EXPECT_FALSE(fit.mapping) << c.name;
        // Compared as exact strings, so any rewording of a problem message fails here.
        EXPECT_EQ(fit.problem, c.problem) << c.name;
    }
}

TEST(TransformModels, FewerPairsFallBackToTheRichestModelTheyDetermine) {
    const Map truth = KnownMap(ModelKind::Projective);
    struct Case {
        ModelKind asked;
        int pairs;
        ModelKind fitted;
    };
    // Projective needs four pairs, so three give affine and two give similarity. Polynomial 3
    // needs ten, so seven give polynomial 2. Polynomial 2 needs six, so five give projective. One
    // pair leaves only an offset, and three pairs keep the spline.
    const Case cases[] = {{ModelKind::Projective, 3, ModelKind::Affine},    {ModelKind::Projective, 2, ModelKind::Similarity},
                          {ModelKind::Polynomial3, 1, ModelKind::Offset},    {ModelKind::Polynomial3, 7, ModelKind::Polynomial2},
                          {ModelKind::Polynomial2, 5, ModelKind::Projective}, {ModelKind::ThinPlateSpline, 2, ModelKind::Similarity},
                          {ModelKind::ThinPlateSpline, 3, ModelKind::ThinPlateSpline}};
    for (const Case& c : cases) {
        // Every case samples the same projective map with seed 21, differing only in the pair
        // count.
        const geometry::ModelFit fit = geometry::FitModel(c.asked, Sample(truth, c.pairs, 21).view());
        EXPECT_EQ(fit.kind, c.fitted) << geometry::ModelName(c.asked) << " with " << c.pairs;
        EXPECT_TRUE(fit.mapping) << fit.problem;
    }
}

TEST(TransformModels, PointsMappedThereAndBackReturnAndAFoldIsNoInverse) {
    struct Case {
        ModelKind kind;
        int pairs;
    };
    // The spline of 600 pairs starts its inverse from a reverse fit of some of them.
    for (auto [kind, count] : {Case{ModelKind::Projective, 40}, Case{ModelKind::Polynomial2, 40},
                               Case{ModelKind::Polynomial3, 40}, Case{ModelKind::ThinPlateSpline, 40},
                               Case{ModelKind::ThinPlateSpline, 600}}) {
        // 0.3 pixel noise keeps the fits inexact; the round trip is checked against the fit
        // itself, not the truth.
        const Pairs pairs = Sample(KnownMap(kind), count, 13, 0.3 / Edge);
        const geometry::ModelFit fit = geometry::FitModel(kind, pairs.view());
        ASSERT_TRUE(fit.mapping) << fit.problem;
        std::mt19937 random(17);
        // Points in 0.2 to 0.8, inside the area where the pairs were sampled.
        std::uniform_real_distribution<double> inside(0.2, 0.8);
        double worst = 0;
        for (int k = 0; k < 200; ++k) {
            const double x = inside(random), y = inside(random);
            double u = x, v = y;
            ASSERT_TRUE(fit.mapping->map(u, v, 0));
            // Maps the red point back in place; it must return to the start within 0.01 pixel.
            ASSERT_TRUE(fit.mapping->map(u, v, 1)) << geometry::ModelName(kind) << " at " << x << ", " << y;
            worst = std::max(worst, std::hypot(u - x, v - y));
        }
        EXPECT_LT(worst * Edge, 0.01) << geometry::ModelName(kind);
    }
    // x' = x + 3 (x - 0.5)² turns back at x = 1/3: nothing maps below its least value, and no
    // point from the folded side is given as an inverse.
    const Map folded = [](double& x, double&) { x = x + 3 * (x - 0.5) * (x - 0.5); };
    Pairs pairs;
    // Eighteen exact pairs, all right of the turn at 1/3; the fold is quadratic in x, so a
    // degree-2 fit reproduces it.
    for (double x : {0.35, 0.45, 0.55, 0.65, 0.75, 0.85})
        for (double y : {0.2, 0.5, 0.8}) pairs.add(x, y, folded);
    const geometry::ModelFit fit = geometry::FitModel(ModelKind::Polynomial2, pairs.view());
    ASSERT_TRUE(fit.mapping) << fit.problem;
    double u = 0.2, v = 0.5;  // below the least value, 1/3 + 3/36
    EXPECT_FALSE(fit.mapping->map(u, v, 1));
    u = 0.5, v = 0.5;  // reached from x = 0.5 and from x = 1/6, on the folded side
    ASSERT_TRUE(fit.mapping->map(u, v, 1));
    // Of the two points mapping to 0.5, only 0.5 itself, on the pairs' side of the turn, may be
    // returned.
    EXPECT_NEAR(u, 0.5, 1e-9);
}

TEST(TransformModels, ProjectiveLeaveOneOutOfManyPairsTakesOneStepThatIsTheRefit) {
    // Past a thousand pairs each refit is the one step from the fit of all: still the refit.
    const Pairs pairs = Sample(KnownMap(ModelKind::Projective), 1200, 29, 0.5 / Edge);
    // Leave-one-out for all 1200 pairs in one call; the first, middle and last are checked against
    // true refits.
    const std::vector<double> closed = geometry::LeaveOneOut(ModelKind::Projective, pairs.view());
    for (std::size_t out : {std::size_t{0}, std::size_t{599}, std::size_t{1199}}) {
        Pairs others = pairs;
        // The same index is erased from all four columns, so the remaining pairs stay aligned.
        for (auto* v : {&others.bx, &others.by, &others.rx, &others.ry}) v->erase(v->begin() + out);
        const geometry::ModelFit refit = geometry::FitModel(ModelKind::Projective, others.view());
        double u = pairs.bx[out], v = pairs.by[out];
        ASSERT_TRUE(refit.mapping->map(u, v, 0));
        // The tolerance is 1e-4 pixels here, looser than the 1e-6 used for sixteen pairs below.
        EXPECT_NEAR(closed[out] * Edge, std::hypot(u - pairs.rx[out], v - pairs.ry[out]) * Edge, 1e-4) << out;
    }
}

TEST(TransformModels, LeaveOneOutInClosedFormEqualsRefittingWithoutThePair) {
    for (ModelKind kind : AllKinds) {
        // Every kind is fitted to the same 16 noisy cubic pairs. With one left out, 15 remain,
        // still at least the ten pairs polynomial 3 needs, so the refit uses the same kind.
        const Pairs pairs = Sample(KnownMap(ModelKind::Polynomial3), 16, 23, 0.4 / Edge);
        const std::vector<double> closed = geometry::LeaveOneOut(kind, pairs.view());
        // One figure per pair, in pair order.
        ASSERT_EQ(closed.size(), pairs.bx.size());
        for (std::size_t out = 0; out < pairs.bx.size(); ++out) {
            Pairs others;
            for (std::size_t i = 0; i < pairs.bx.size(); ++i)
                if (i != out) {
                    others.bx.push_back(pairs.bx[i]), others.by.push_back(pairs.by[i]);
                    others.rx.push_back(pairs.rx[i]), others.ry.push_back(pairs.ry[i]);
                }
            const geometry::ModelFit refit = geometry::FitModel(kind, others.view());
            ASSERT_TRUE(refit.mapping) << refit.problem;
            double u = pairs.bx[out], v = pairs.by[out];
            ASSERT_TRUE(refit.mapping->map(u, v, 0));
            const double error = std::hypot(u - pairs.rx[out], v - pairs.ry[out]);
            EXPECT_NEAR(closed[out] * Edge, error * Edge, 1e-6) << geometry::ModelName(kind) << ", pair " << out;
        }
    }
}

namespace {

// A projective map by its matrix on canvas fractions, and its weight (the horizon where it is 0).
struct SeenPlane {
    const char* name;
    Eigen::Matrix3d h;
    // The third row of h against (x, y, 1): the homogeneous w, zero on the horizon, its sign
    // telling the side.
    double weight(double x, double y) const { return h.row(2).dot(Eigen::Vector3d(x, y, 1)); }
    Map map() const {
        // h is captured by value, so the returned map does not depend on the SeenPlane staying
        // alive.
        return [h = h](double& x, double& y) {
            const Eigen::Vector3d q = h * Eigen::Vector3d(x, y, 1);
            x = q.x() / q.z(), y = q.y() / q.z();
        };
    }
};

// Horizons across the canvas at several places, the pairs beyond them from canvas (0, 0) or on
// its side, and one through that corner.
std::vector<SeenPlane> HorizonsAcrossTheCanvas() {
    auto plane = [](const char* name, double a, double b, double c) {
        Eigen::Matrix3d h;
        // The upper rows are fixed; (a, b, c) set the third, so the horizon is a x + b y + c = 0.
        h << 0.3, 0.05, 0.02, -0.04, 0.3, 0.01, a, b, c;
        return SeenPlane{name, h};
    };
    // (0, 1, -0.35) gives weight y - 0.35, positive for y above 0.35. (-1, 0, 0.6) is positive
    // left of x = 0.6, the side holding (0, 0). (1, -0.5, 0) is zero at (0, 0) itself.
    return {plane("horizon at y = 0.35, pairs below it", 0, 1, -0.35),
            plane("horizon at x = 0.6, pairs right of it", 1, 0, -0.6),
            plane("horizon at x = 0.6, pairs left of it (the corner's side)", -1, 0, 0.6),
            plane("diagonal horizon, pairs beyond it", 1, 1, -0.8),
            plane("horizon through canvas (0, 0)", 1, -0.5, 0)};
}

}  // namespace

TEST(TransformModels, AProjectiveMapWhoseHorizonCrossesTheCanvasMapsEveryPointOnThePairsSide) {
    for (const SeenPlane& plane : HorizonsAcrossTheCanvas()) {
        // Pairs where the plane is seen (weight above a tenth), spread over that side.
        Pairs pairs;
        std::vector<std::pair<double, double>> beyond;
        // A 10 by 10 grid of cell centres from 0.05 to 0.95.
        for (double x = 0.05; x < 1; x += 0.1)
            for (double y = 0.05; y < 1; y += 0.1) {
                const double w = plane.weight(x, y);
                // The gap between -0.05 and 0.1 keeps points close to the horizon, which map very
                // far, out of both sets.
                if (w > 0.1) pairs.add(x, y, plane.map());
                if (w < -0.05) beyond.emplace_back(x, y);
            }
        // At least eight pairs, twice the four a projective map needs, so the fit is not a
        // fallback.
        ASSERT_GE(pairs.bx.size(), 8u) << plane.name;
        const geometry::ModelFit fit = geometry::FitModel(ModelKind::Projective, pairs.view());
        ASSERT_TRUE(fit.mapping) << plane.name << ": " << fit.problem;
        for (std::size_t i = 0; i < pairs.bx.size(); ++i) {
            double u = pairs.bx[i], v = pairs.by[i];
            // Mapped forward and checked against red, then mapped back in place and checked
            // against the blue point.
            ASSERT_TRUE(fit.mapping->map(u, v, 0)) << plane.name << ", pair " << i;
            EXPECT_LT(std::hypot(u - pairs.rx[i], v - pairs.ry[i]) * Edge, 1e-6) << plane.name;
            ASSERT_TRUE(fit.mapping->map(u, v, 1)) << plane.name << ", pair " << i;
            EXPECT_LT(std::hypot(u - pairs.bx[i], v - pairs.by[i]) * Edge, 1e-6) << plane.name;
        }
        // Beyond the horizon nothing is seen: no point there has an image.
        for (auto [x, y] : beyond) {
            double u = x, v = y;
            EXPECT_FALSE(fit.mapping->map(u, v, 0)) << plane.name << " at " << x << ", " << y;
        }
        // Leave-one-out must also give a finite, near-zero figure for every pair on the seen side.
        for (double error : geometry::LeaveOneOut(ModelKind::Projective, pairs.view()))
            EXPECT_LT(error * Edge, 1e-4) << plane.name;  // a figure for every pair, each near zero
        // The pairs table's residuals: every one a figure, and zero.
        analysis::AnalysisInput in;
        in.pairs = pairs.view();
        // Only pairs, mapping and model are set for the analysis.
        in.mapping = fit.mapping;
        in.model = ModelKind::Projective;
        for (const analysis::PairFigures& figures : analysis::Analyse(in).pairs)
            EXPECT_LT(figures.residualCanvas, 1e-6) << plane.name;  // false for NaN
    }
}

TEST(TransformModels, AProjectiveFitWithItsHorizonAmongThePairsIsRefused) {
    // Exact pairs of a map on both sides of its horizon: the one matrix through them sends half of
    // them nowhere a camera sees.
    const SeenPlane plane = HorizonsAcrossTheCanvas()[0];
    Pairs pairs;
    for (double x : {0.1, 0.5, 0.9})
        for (double y : {0.1, 0.2, 0.6, 0.9}) pairs.add(x, y, plane.map());
    const geometry::ModelFit fit = geometry::FitModel(ModelKind::Projective, pairs.view());
    EXPECT_FALSE(fit.mapping);
    // Matched as a substring, unlike the exact problems checked earlier.
    EXPECT_NE(fit.problem.find("horizon among the pairs"), std::string::npos) << fit.problem;
}
