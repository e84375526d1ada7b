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

// The search evaluates moves of one coordinate at a time from a kept stage of the mapping, with
// divisions through reciprocals, and stops a sum once it passes the best value: each candidate's
// value must still be the transcription's whenever it is below the bound, and never below the
// bound otherwise.
TEST(ReferenceFit, FocusedAndBoundedObjectiveMatchesBitForBit) {
    std::mt19937_64 random(14);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 200; ++trial) {
        const PairsFixture pairs = RandomPairs(random, 16 + trial * 7 % 300);
        const geometry::Objective objective(pairs.view());
        std::vector<double> base = RandomVector(random);
        for (int k = 8; k <= 11; ++k) base[k] /= 5;
        const std::size_t k = trial % 12;
        objective.focus(base, k, 2);
        const double f = reference::SolverPlugin(base, 2, pairs.reference());
        for (double d : {-1.0, 1.0, 0.05, 2.5, -10.0, 1e-17, 0.0}) {
            std::vector<double> v = base;
            v[k] += d;
            const double exact = reference::SolverPlugin(v, 2, pairs.reference());
            ASSERT_TRUE(SameBits(objective(v, 2), exact)) << "trial " << trial << " move " << d;
            const double bounded = objective.below(v, 2, f);
            if (exact < f) ASSERT_TRUE(SameBits(bounded, exact)) << "trial " << trial;
            else ASSERT_GE(bounded, f) << "trial " << trial;
        }
        // A vector that differs elsewhere too is evaluated in full.
        std::vector<double> other = base;
        other[(k + 1) % 12] += 0.5;
        ASSERT_TRUE(SameBits(objective(other, 2), reference::SolverPlugin(other, 2, pairs.reference())));
    }
}

// Points and scales far from the canvas: where the reciprocal road could overflow or lose its
// last bit, the values are still the transcription's (including infinities and NaN).
TEST(ReferenceFit, ExtremeMagnitudesMatchBitForBit) {
    std::mt19937_64 random(15);
    const double magnitudes[] = {0.0, 1e-310, 1e-300, 1e-150, 1e-20, 0.5, 1.0, 3.0, 1e20, 1e150, 1e300, 1.7e308};
    auto pick = [&] {
        const double m = magnitudes[random() % std::size(magnitudes)];
        return (random() & 1) ? -m : m;
    };
    for (int trial = 0; trial < 400; ++trial) {
        PairsFixture pairs;
        for (int i = 0; i < 40; ++i) pairs.add(pick(), pick(), pick(), pick());
        const geometry::Objective objective(pairs.view());
        std::vector<double> v = RandomVector(random);
        for (int k = 8; k <= 11; ++k) v[k] /= 5;
        const int scale = 3 + static_cast<int>(random() % 2);
        v[scale] = trial % 4 == 0 ? 1e-12 : trial % 4 == 1 ? 1e12 : v[scale];
        objective.focus(v, trial % 12, 2);
        v[trial % 12] += 0.25;
        const double got = objective(v, 2), want = reference::SolverPlugin(v, 2, pairs.reference());
        ASSERT_TRUE(SameBits(got, want)) << "trial " << trial << " got " << got << " want " << want << " k " << trial % 12;
    }
}

TEST(ReferenceFit, WholeFitsMatchBitForBit) {
    std::mt19937_64 random(13);
    const int counts[] = {1, 2, 3, 4, 5, 8, 13, 30, 60, 250, 1000};
    for (int trial = 0; trial < 44; ++trial) {
        const PairsFixture pairs = RandomPairs(random, counts[trial % 11]);
        const geometry::FitResult fast = geometry::FitAlignment(pairs.view());
        const reference::Fit slow = reference::FindAlignment(pairs.reference());
        ASSERT_TRUE(fast.sweeps.has_value());
        EXPECT_EQ(*fast.sweeps, slow.sweeps) << "trial " << trial;
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(SameBits(fast.parameters[i], slow.parameters[i]))
                << "trial " << trial << " entry " << i;
    }
}
