/*
 * Tests SolverPlugin, the cost of a parameter vector at a fit level over alignment pairs built
 * with PairsFixture. Level 0 takes two offset parameters and one pair. Level 1 takes four
 * parameters and two pairs. Level 2 takes the full default vector. Other levels cost nothing. A
 * wrong pair count is reported through the geometry message handler, which MessageCapture records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/Objective.h"
#include "geometry/Parameters.h"
#include "unit/MessageCapture.h"
#include "unit/PairsFixture.h"

using geometry::SolverPlugin;

namespace {
// The full default parameter vector, as the std::vector the level-2 calls take.
const std::vector<double> Default(geometry::DefaultParameters.begin(), geometry::DefaultParameters.end());
}

TEST(Objective, CoincidingPairsCostNothingAtEveryLevel) {
    PairsFixture one, two, many;
    one.add(0.3, 0.4, 0.3, 0.4);
    two.add(0.3, 0.4, 0.3, 0.4);
    two.add(0.8, 0.1, 0.8, 0.1);
    for (int i = 0; i < 7; ++i) many.add(i / 7.0, 1 - i / 9.0, i / 7.0, 1 - i / 9.0);
    // Zero within rounding: 0.5 + (x - 0.5) need not give x back exactly.
    EXPECT_NEAR(SolverPlugin(std::vector<double>{0, 0}, 0, one.view()), 0.0, 1e-30);
    // {0, 0, 0, 100} leaves points in place, as test 322 shows: a scale of 200 doubles distances
    // from 0.5.
    EXPECT_NEAR(SolverPlugin(std::vector<double>{0, 0, 0, 100}, 1, two.view()), 0.0, 1e-30);
    EXPECT_NEAR(SolverPlugin(Default, 2, many.view()), 0.0, 1e-30);
}

TEST(Objective, LevelZeroMeasuresTheOffsetPair) {
    PairsFixture pairs;
    pairs.add(0.5, 0.5, 0.6, 0.5);
    // The red point is 0.1 to the right, and the cost is 0.01, its square; an offset of 10 closes
    // the gap, so offsets run in hundredths of the image.
    EXPECT_NEAR(SolverPlugin(std::vector<double>{0, 0}, 0, pairs.view()), 0.01, 1e-15);
    EXPECT_NEAR(SolverPlugin(std::vector<double>{10, 0}, 0, pairs.view()), 0.0, 1e-30);
}

TEST(Objective, LevelOneUsesOneScaleForBothBlueAxes) {
    PairsFixture pairs;
    pairs.add(0.75, 0.5, 1.0, 0.5);
    pairs.add(0.25, 0.5, 0.0, 0.5);
    EXPECT_NEAR(SolverPlugin(std::vector<double>{0, 0, 0, 200}, 1, pairs.view()), 0.0, 1e-30);
}

TEST(Objective, FittedSkewsBeyondFiftyArePenalised) {
    PairsFixture pairs;
    pairs.add(0.2, 0.2, 0.3, 0.25);
    // Indices 8 to 11 hold the skews: values within ±50 are costed normally, and anything beyond
    // returns the 1e300 wall.
    for (int index = 8; index <= 11; ++index) {
        std::vector<double> v = Default;
        v[index] = 50.0;
        EXPECT_LT(SolverPlugin(v, 2, pairs.view()), 1.0) << index;
        v[index] = -50.0;
        EXPECT_LT(SolverPlugin(v, 2, pairs.view()), 1.0) << index;
        v[index] = 50.000001;
        EXPECT_EQ(SolverPlugin(v, 2, pairs.view()), 1e300) << index;
        v[index] = -50.000001;
        EXPECT_EQ(SolverPlugin(v, 2, pairs.view()), 1e300) << index;
    }
}

TEST(Objective, OtherLevelsCostNothing) {
    PairsFixture pairs;
    pairs.add(0.0, 0.0, 1.0, 1.0);
    for (int level : {-1, 3, 42}) EXPECT_EQ(SolverPlugin(Default, level, pairs.view()), 0.0);
}

TEST(Objective, WrongPairCountIsReportedAndNothingIsReadBeyondThePairs) {
    MessageCapture capture;
    PairsFixture none, three;
    for (int i = 0; i < 3; ++i) three.add(0.5, 0.5, 0.5 + i / 10.0, 0.5);

    // With no pairs each level returns 0 and reports its own error number.
    EXPECT_EQ(SolverPlugin(std::vector<double>{0, 0}, 0, none.view()), 0.0);
    EXPECT_EQ(SolverPlugin(std::vector<double>{0, 0, 0, 100}, 1, none.view()), 0.0);
    // Level 0 reads pair 0 only, level 1 pairs 0 and 1, whatever else there is.
    EXPECT_EQ(SolverPlugin(std::vector<double>{0, 0}, 0, three.view()), 0.0);
    // Pair 1 is 0.1 off and pair 2 is ignored, so the cost is 0.01.
    EXPECT_NEAR(SolverPlugin(std::vector<double>{0, 0, 0, 100}, 1, three.view()), 0.01, 1e-15);
    EXPECT_EQ(capture.messages,
              (std::vector<std::string>{"error 0 in SolverPlugin", "error 1 in SolverPlugin",
                                        "error 0 in SolverPlugin", "error 1 in SolverPlugin"}));
}
