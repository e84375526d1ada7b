// The fast path must give exactly the bits of the plain transcription of the algorithms.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "geometry/BestFit.h"
#include "geometry/Objective.h"
#include "geometry/Transform.h"
#include "reference/ReferenceFit.h"
#include "unit/PairsFixture.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<double> RandomVector(std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> v(12);
    v[0] = unit(random) * 60 - 30;
    v[1] = unit(random) * 60 - 30;
    v[2] = unit(random) * 720 - 360;
    v[5] = unit(random) * 720 - 360;
    for (int s : {3, 4, 6, 7}) v[s] = unit(random) < 0.1 ? 0.0 : unit(random) * 400 - 200;
    for (int k = 8; k <= 11; ++k) v[k] = unit(random) * 400 - 200;  // beyond both skew limits
    return v;
}

PairsFixture RandomPairs(std::mt19937_64& random, int count) {
    std::uniform_real_distribution<double> coordinate(-0.2, 1.2), jitter(-0.05, 0.05);
    std::vector<double> truth = RandomVector(random);
    for (int k = 8; k <= 11; ++k) truth[k] /= 5;
    PairsFixture pairs;
    for (int i = 0; i < count; ++i) {
        double x = coordinate(random), y = coordinate(random);
        double rx = x, ry = y;
        reference::AnyShift(truth, rx, ry, 0, true);
        pairs.add(x, y, rx + jitter(random), ry + jitter(random));
    }
    return pairs;
}

}  // namespace

TEST(ReferenceFit, TransformMatchesBitForBit) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coordinate(-3, 4);
    for (int trial = 0; trial < 5000; ++trial) {
        const std::vector<double> v = RandomVector(random);
        for (int side : {0, 1, 7}) {
            double x = coordinate(random), y = coordinate(random);
            double rx = x, ry = y;
            geometry::AnyShift(v, x, y, side, true);
            reference::AnyShift(v, rx, ry, side, true);
            ASSERT_TRUE(SameBits(x, rx) && SameBits(y, ry)) << "trial " << trial;
        }
    }
}

TEST(ReferenceFit, ObjectiveMatchesBitForBit) {
    std::mt19937_64 random(12);
    for (int trial = 0; trial < 300; ++trial) {
        const PairsFixture pairs = RandomPairs(random, 1 + trial % 40);
        const geometry::Objective objective(pairs.view());
        std::vector<double> v = RandomVector(random);
        if (trial % 3 == 0)
            for (int k = 8; k <= 11; ++k) v[k] /= 5;  // inside the fitted skew limit
        ASSERT_TRUE(SameBits(objective(v, 2), reference::SolverPlugin(v, 2, pairs.reference())));
    }
}

TEST(ReferenceFit, WholeFitsMatchBitForBit) {
    std::mt19937_64 random(13);
    const int counts[] = {1, 2, 3, 4, 5, 8, 13, 30, 60};
    for (int trial = 0; trial < 36; ++trial) {
        const PairsFixture pairs = RandomPairs(random, counts[trial % 9]);
        const geometry::FitResult fast = geometry::FitAlignment(pairs.view());
        const reference::Fit slow = reference::FindAlignment(pairs.reference());
        ASSERT_TRUE(fast.sweeps.has_value());
        EXPECT_EQ(*fast.sweeps, slow.sweeps) << "trial " << trial;
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(SameBits(fast.parameters[i], slow.parameters[i]))
                << "trial " << trial << " entry " << i;
    }
}
