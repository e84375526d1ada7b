/*
 * Checks that PolishFit improves the parameters FitAlignment finds, judged in canvas pixels by
 * Rms. With noisy pairs it must reach the closed-form affine least-squares optimum, and with three
 * pairs an exact fit. With one or two pairs it must change only the parameters those pairs
 * determine.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>

#include "geometry/BestFit.h"
#include "geometry/PreciseFit.h"
#include "geometry/Transform.h"
#include "unit/PairsFixture.h"

namespace {

// The RMS distance, in canvas pixels, between each blue point and its red partner mapped into blue.
double Rms(const PairsFixture& p, const geometry::ParameterVector& v, double S) {
    double sum = 0;
    for (std::size_t i = 0; i < p.x[0].size(); ++i) {
        double x = p.x[1][i], y = p.y[1][i];
        geometry::AnyShift(v, x, y, 1, true);
        sum += std::pow(p.x[0][i] - x, 2) + std::pow(p.y[0][i] - y, 2);
    }
    // Canvas fractions are multiplied by S to give pixels, so the same fit at S 1024 reports twice
    // the RMS it would at 512.
    return std::sqrt(sum / static_cast<double>(p.x[0].size())) * S;
}

// The optimum any affine map can reach: the closed-form least-squares fit blue = [rx ry 1] B.
double AffineOptimumRms(const PairsFixture& p, double S) {
    const int n = static_cast<int>(p.x[0].size());
    Eigen::MatrixXd X(n, 3), Y(n, 2);
    for (int i = 0; i < n; ++i) {
        X.row(i) << p.x[1][i], p.y[1][i], 1;
        Y.row(i) << p.x[0][i], p.y[0][i];
    }
    // Column-pivoting QR gives the least-squares B even where X is rank-deficient. With three
    // pairs, X is 3 × 3, the residual is zero, and the optimum RMS is 0.
    const Eigen::MatrixXd B = X.colPivHouseholderQr().solve(Y);
    return std::sqrt((X * B - Y).squaredNorm() / n) * S;
}

PairsFixture Noisy(int pairs, double noisePixels, unsigned seed, double S) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> coordinate(0.05, 0.95);
    // The noise is set in pixels and divided by S to give a canvas fraction. At 2 pixels and S
    // 1024, its spread is about 0.00195.
    std::normal_distribution<double> noise(0, noisePixels / S);
    const geometry::ParameterVector truth{4, -3, 12, 104, 97, -5, 101, 99, 3, -2, 1, 4};
    PairsFixture p;
    for (int i = 0; i < pairs; ++i) {
        const double bx = coordinate(random), by = coordinate(random);
        double rx = bx, ry = by;
        // The red points are the blue ones mapped through truth on side 0; noise is then added
        // only to red.
        geometry::AnyShift(truth, rx, ry, 0, true);
        p.add(bx, by, rx + noise(random), ry + noise(random));
    }
    return p;
}

}  // namespace

TEST(PreciseFit, ReachesTheLeastSquaresOptimumWhereTheSearchStopsShort) {
    const double S = 1024;
    // 12 seeds × 4 pair counts give 48 fits.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        for (int pairs : {3, 4, 7, 25}) {
            const PairsFixture p = Noisy(pairs, 2.0, seed, S);
            const geometry::FitResult search = geometry::FitAlignment(p.view());
            const geometry::ParameterVector polished = geometry::PolishFit(p.view(), search.parameters);
            const double optimum = AffineOptimumRms(p, S);
            const double reached = Rms(p, polished, S);
            EXPECT_LE(reached, Rms(p, search.parameters, S)) << seed << "/" << pairs;
            if (pairs == 3) {
                EXPECT_LT(reached, 1e-6) << "seed " << seed;  // three pairs: an exact fit exists
            } else {
                // The tolerance is relative above an optimum of 1 pixel and absolute (1e-7) below
                // it.
                EXPECT_NEAR(reached, optimum, 1e-7 * std::max(1.0, optimum)) << seed << "/" << pairs;
            }
            // Each entry from BSkewH through RSkewV must stay within ±50.
            for (int k = geometry::BSkewH; k <= geometry::RSkewV; ++k) EXPECT_LE(std::abs(polished[k]), 50.0);
        }
    }
}

TEST(PreciseFit, FitsOnlyWhatThePairCountDetermines) {
    const double S = 512;
    // One pair: the offsets alone bring it together exactly; nothing else moves.
    PairsFixture one;
    one.add(0.3, 0.4, 0.37, 0.38);
    geometry::ParameterVector start = geometry::FitAlignment(one.view()).parameters;
    geometry::ParameterVector v = geometry::PolishFit(one.view(), start);
    EXPECT_LT(Rms(one, v, S), 1e-9);
    // Entries 2 through 11 must keep their default values exactly, not merely stay close to them.
    for (int k = 2; k < 12; ++k) EXPECT_EQ(v[k], geometry::DefaultParameters[k]) << k;
    // Two pairs: offsets, blue rotation and one blue scale for both axes.
    PairsFixture two = Noisy(2, 0, 3, S);
    v = geometry::PolishFit(two.view(), geometry::FitAlignment(two.view()).parameters);
    // One scale is shared by both axes, so BScaleH and BScaleV must be bitwise equal.
    EXPECT_EQ(v[geometry::BScaleH], v[geometry::BScaleV]);
    for (int k = 5; k < 12; ++k) EXPECT_EQ(v[k], geometry::DefaultParameters[k]) << k;
    EXPECT_LE(Rms(two, v, S), Rms(two, geometry::FitAlignment(two.view()).parameters, S));
}
