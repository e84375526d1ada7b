/*
 * Tests geometry::AnyShift, which moves a point in place using a twelve-entry parameter vector, in
 * one of two directions chosen by the side argument. The helpers build vectors from
 * DefaultParameters with a few entries overridden, push a point through the map, and compare
 * doubles bit for bit. The tests check that the default vector is the identity, and how offsets
 * and rotation behave. They also check the zero-scale and skew-clamp rules, round trips on random
 * vectors, the apply flag, and how wrong-length vectors are reported through MessageCapture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "geometry/Parameters.h"
#include "geometry/Transform.h"
#include "unit/MessageCapture.h"

using geometry::AnyShift;
using geometry::DefaultParameters;
using geometry::ParameterVector;

namespace {

struct Point {
    double x, y;
};

// Works on the copy p and passes true, so the shift is applied; the caller's point is never
// touched.
Point Map(const ParameterVector& v, Point p, int side) {
    AnyShift(v, p.x, p.y, side, true);
    return p;
}

// Entries not listed keep their default values; if an index is listed twice, the later value wins.
ParameterVector With(std::initializer_list<std::pair<int, double>> entries) {
    ParameterVector v = DefaultParameters;
    for (auto [index, value] : entries) v[index] = value;
    return v;
}

// Compares raw representations, so 0.0 and -0.0, or results that differ by one rounding step,
// count as different. This is stricter than EXPECT_DOUBLE_EQ.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(Transform, DefaultVectorIsTheIdentityBothWays) {
    for (Point p : {Point{0.3, 0.7}, Point{0, 0}, Point{1, 1}, Point{-0.25, 1.5}}) {
        for (int side : {0, 1}) {
            const Point q = Map(DefaultParameters, p, side);
            EXPECT_DOUBLE_EQ(q.x, p.x);
            EXPECT_DOUBLE_EQ(q.y, p.y);
        }
    }
}

// An offset of 10 moves the point by 0.1: on side 0, x goes from 0.3 to 0.4, and side 1 brings it
// back. OffsetV moves x, while OffsetH moves y.
TEST(Transform, OffsetVMovesPointsHorizontally) {
    const ParameterVector v = With({{geometry::OffsetV, 10}});
    const Point red = Map(v, {0.3, 0.7}, 0);
    EXPECT_NEAR(red.x, 0.4, 1e-15);
    EXPECT_NEAR(red.y, 0.7, 1e-15);
    const Point back = Map(v, red, 1);
    EXPECT_NEAR(back.x, 0.3, 1e-15);
    EXPECT_NEAR(back.y, 0.7, 1e-15);
    const Point down = Map(With({{geometry::OffsetH, 10}}), {0.3, 0.7}, 0);
    EXPECT_NEAR(down.x, 0.3, 1e-15);
    EXPECT_NEAR(down.y, 0.8, 1e-15);
}

TEST(Transform, PositiveBlueAngleTurnsCounterclockwiseOnScreen) {
    // Rotation turns about the centre (0.5, 0.5): a point 0.25 to the right of the centre ends up
    // 0.25 above it.
    const Point q = Map(With({{geometry::BRotate, 90}}), {0.75, 0.5}, 0);
    EXPECT_NEAR(q.x, 0.5, 1e-12);
    EXPECT_NEAR(q.y, 0.25, 1e-12);  // y grows downward: up on screen
}

// Rotation and skew are nonzero, so scale is combined with other terms; bit equality requires zero
// to be handled exactly as 100.
TEST(Transform, ZeroScaleActsAsOneHundredPercent) {
    for (int index : {geometry::BScaleH, geometry::BScaleV, geometry::RScaleH, geometry::RScaleV}) {
        ParameterVector zero = With({{geometry::BRotate, 17}, {geometry::RSkewH, 12}});
        ParameterVector hundred = zero;
        zero[index] = 0;
        hundred[index] = 100;
        for (int side : {0, 1}) {
            const Point a = Map(zero, {0.2, 0.9}, side);
            const Point b = Map(hundred, {0.2, 0.9}, side);
            EXPECT_TRUE(SameBits(a.x, b.x) && SameBits(a.y, b.y)) << "entry " << index;
        }
    }
}

// 250 must give exactly the result of 100, and -400 exactly that of -100, in both directions.
TEST(Transform, SkewsAreClampedToPlusMinusOneHundred) {
    for (int index : {geometry::BSkewH, geometry::RSkewH, geometry::BSkewV, geometry::RSkewV}) {
        for (auto [beyond, bound] : {std::pair{250.0, 100.0}, std::pair{-400.0, -100.0}}) {
            ParameterVector a = DefaultParameters, b = DefaultParameters;
            a[index] = beyond;
            b[index] = bound;
            for (int side : {0, 1}) {
                const Point p = Map(a, {0.1, 0.8}, side), q = Map(b, {0.1, 0.8}, side);
                EXPECT_TRUE(SameBits(p.x, q.x) && SameBits(p.y, q.y)) << index << " " << beyond;
            }
        }
    }
}

TEST(Transform, BothDirectionsAreInversesForRandomVectors) {
    // The fixed seed makes all 2000 trials repeat identically. The ranges go past the skew clamp
    // and include negative scales.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> angle(-360, 360), scale(-300, 300), skew(-150, 150),
        offset(-80, 80), coordinate(-1.5, 2.5);
    for (int trial = 0; trial < 2000; ++trial) {
        // Entries 0–1 are offsets, 2 and 5 are angles, 3, 4, 6 and 7 are scales, and 8–11 are
        // skews.
        ParameterVector v{offset(random), offset(random), angle(random), scale(random),
                          scale(random),  angle(random),  scale(random), scale(random),
                          skew(random),   skew(random),   skew(random),  skew(random)};
        // Tiny scales amplify rounding without bound; keep them at a workable size.
        for (int s : {3, 4, 6, 7})
            if (std::abs(v[s]) < 5) v[s] = 5;
        const Point start{coordinate(random), coordinate(random)};
        for (int side : {0, 1}) {
            const Point there = Map(v, start, side);
            const Point back = Map(v, there, 1 - side);
            EXPECT_NEAR(back.x, start.x, 1e-9) << "trial " << trial;
            EXPECT_NEAR(back.y, start.y, 1e-9) << "trial " << trial;
        }
    }
}

TEST(Transform, ApplyFalseLeavesThePointBitForBit) {
    const ParameterVector v = With({{0, 13}, {2, 45}, {8, 300}});
    // Starting from -0.0 shows that even the sign bit of y is preserved when apply is false.
    double x = 0.1 + 1e-17, y = -0.0;
    AnyShift(v, x, y, 0, false);
    EXPECT_TRUE(SameBits(x, 0.1 + 1e-17));
    EXPECT_TRUE(SameBits(y, -0.0));
}

TEST(Transform, VectorOfWrongLengthIsReported) {
    MessageCapture capture;
    // With thirteen entries the error is reported, but the point is still mapped. With eleven, a
    // second report follows and the point stays as it was.
    std::vector<double> thirteen(DefaultParameters.begin(), DefaultParameters.end());
    thirteen[0] = 10;
    thirteen.push_back(99);
    double x = 0.3, y = 0.7;
    AnyShift(thirteen, x, y, 0, true);
    EXPECT_EQ(capture.messages, std::vector<std::string>{"error in anyshift"});
    EXPECT_NEAR(x, 0.4, 1e-15);  // mapped with the first twelve entries

    std::vector<double> eleven(DefaultParameters.begin(), DefaultParameters.end() - 1);
    eleven[0] = 10;
    x = 0.3;
    AnyShift(eleven, x, y, 0, true);
    EXPECT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(x, 0.3);  // cannot be evaluated: unchanged
}
