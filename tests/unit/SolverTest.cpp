/*
 * Checks the parameter search and its best-fit entry point on small hand-made pair sets. The
 * checks cover the sweep count returned for a pure shift, for a start that already scores zero and
 * for pairs no transform can fit, and that the result never scores worse than the start. They also
 * cover which parameters FitAlignment moves as the pair count grows from none to two.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "geometry/BestFit.h"
#include "geometry/Solver.h"
#include "unit/PairsFixture.h"

TEST(Solver, OnePairOffsetIsFoundInFiveSweeps) {
    // Both signs of a 0.1 canvas-fraction shift along x; the first entry holds it a hundredfold,
    // so 0.1 expects 10 and -0.1 expects -10.
    for (double dx : {0.1, -0.1}) {
        PairsFixture pairs;
        pairs.add(0.4, 0.5, 0.4 + dx, 0.5);
        std::array<double, 2> v{0, 0};
        const int sweeps = geometry::Solver(v, 0, geometry::Objective(pairs.view()));
        EXPECT_EQ(sweeps, 5);
        EXPECT_NEAR(v[0], dx * 100, 1e-9);
        EXPECT_EQ(v[1], 0.0);
    }
}

TEST(Solver, StartWithZeroObjectiveStopsAfterOneSweepUnchanged) {
    PairsFixture pairs;
    // Blue and red points coincide in every pair, so nothing can improve on the default start.
    for (int i = 0; i < 3; ++i) pairs.add(0.1 + i * 0.3, 0.9 - i * 0.2, 0.1 + i * 0.3, 0.9 - i * 0.2);
    geometry::ParameterVector v = geometry::DefaultParameters;
    EXPECT_EQ(geometry::Solver(v, 2, geometry::Objective(pairs.view())), 1);
    EXPECT_EQ(v, geometry::DefaultParameters);
}

TEST(Solver, NeverMakesMoreThanOneHundredSweeps) {
    // Strongly curved pairs, far from anything the transform can do, keep the search finding
    // improvements of more than 0.00001 per sweep.
    PairsFixture pairs;
    for (int i = 0; i < 10; ++i) {
        const double x = (i * 7 % 10) / 10.0, y = (i * 3 % 10) / 10.0;
        pairs.add(x, y, 20 * x * x * x, y + 30 * x * x);
    }
    geometry::ParameterVector v = geometry::DefaultParameters;
    EXPECT_EQ(geometry::Solver(v, 2, geometry::Objective(pairs.view())), 100);
}

TEST(Solver, ReturnedVectorIsNeverWorseThanTheStart) {
    PairsFixture pairs;
    for (int i = 0; i < 5; ++i) pairs.add(i * 0.2, 0.5, i * 0.21 + 0.03, 0.52 - i * 0.01);
    const geometry::Objective objective(pairs.view());
    geometry::ParameterVector v = geometry::DefaultParameters;
    const double before = objective(v, 2);
    // The returned sweep count is ignored; only the objective of the vector left in v is compared.
    geometry::Solver(v, 2, objective);
    EXPECT_LE(objective(v, 2), before);
}

TEST(BestFit, CasesByNumberOfPairs) {
    PairsFixture pairs;
    geometry::FitResult none = geometry::FitAlignment(pairs.view());
    EXPECT_FALSE(none.sweeps.has_value());
    EXPECT_EQ(none.parameters, geometry::DefaultParameters);

    pairs.add(0.5, 0.5, 0.6, 0.5);
    const geometry::FitResult one = geometry::FitAlignment(pairs.view());
    ASSERT_TRUE(one.sweeps.has_value());
    EXPECT_EQ(*one.sweeps, 5);
    EXPECT_NEAR(one.parameters[0], 10, 1e-9);
    // A single pair moves only the first of the twelve entries; the other eleven must equal the
    // defaults exactly.
    for (int i = 1; i < 12; ++i) EXPECT_EQ(one.parameters[i], geometry::DefaultParameters[i]) << i;

    pairs.add(0.2, 0.3, 0.35, 0.3);
    const geometry::FitResult two = geometry::FitAlignment(pairs.view());
    ASSERT_TRUE(two.sweeps.has_value());
    // The pairs shift by 0.1 and 0.15 along x, which an offset alone cannot fit, yet the two
    // scales must still come out equal.
    EXPECT_EQ(two.parameters[geometry::BScaleH], two.parameters[geometry::BScaleV]);
    for (int i = 5; i < 12; ++i) EXPECT_EQ(two.parameters[i], geometry::DefaultParameters[i]) << i;
}
