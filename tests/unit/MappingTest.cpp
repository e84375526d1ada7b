#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "geometry/Mapping.h"
#include "interaction/AlignmentPoints.h"

// The one way painting, the tools, the figures and the export map a point: the twelve-parameter
// transform through it gives the very bits of AnyShift, and those who use it cope with a
// transform that is not affine or that does not reach a point.

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A smooth warp that no affine map equals, and that reaches nothing right of x = 0.9.
class BentMapping final : public geometry::Mapping {
public:
    bool map(double& x, double& y, int) const override {
        if (x > 0.9) return false;
        const double bx = x + 0.1 * x * y, by = y + 0.05 * x * x;
        x = bx, y = by;
        return true;
    }
    std::optional<std::array<double, 6>> affine(int, const geometry::ImageFrame&, const geometry::ImageFrame&) const override {
        return std::nullopt;
    }
    bool sameAs(const Mapping& other) const override { return dynamic_cast<const BentMapping*>(&other) != nullptr; }
};

}  // namespace

TEST(Mapping, TheTwelveParametersMapToTheBitsOfAnyShiftAndAreTheirOwnAffineMatrix) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1), angle(-40, 40), scale(50, 200), skew(-30, 30), offset(-20, 20);
    for (int trial = 0; trial < 50; ++trial) {
        const geometry::ParameterVector v{offset(random), offset(random), angle(random), scale(random),
                                          scale(random),  angle(random),  scale(random), scale(random),
                                          skew(random),   skew(random),   skew(random),  skew(random)};
        const geometry::ParameterMapping mapping(v);
        for (int side = 0; side < 2; ++side) {
            double x = unit(random), y = unit(random), ax = x, ay = y;
            ASSERT_TRUE(mapping.map(x, y, side));
            geometry::AnyShift(v, ax, ay, side, true);
            ASSERT_TRUE(SameBits(x, ax) && SameBits(y, ay)) << trial << " side " << side;
            const geometry::ImageFrame in{600, 400}, out{1200, 1600};
            EXPECT_EQ(mapping.affine(side, in, out), geometry::PixelAffine(v, side, in, out));
        }
        EXPECT_TRUE(mapping.sameAs(geometry::ParameterMapping(v)));
        geometry::ParameterVector moved = v;
        moved[geometry::OffsetH] = std::nextafter(moved[geometry::OffsetH], 1e9);
        EXPECT_FALSE(mapping.sameAs(geometry::ParameterMapping(moved))) << "a kept picture must be drawn again";
        EXPECT_FALSE(mapping.sameAs(BentMapping()));
    }
}

TEST(Mapping, ALocalAffineMapIsTheMatrixOfAnAffineTransformAndTheDerivativeOfAnyOther) {
    const geometry::ImageFrame frame{1000, 1000};
    geometry::ParameterVector v = geometry::DefaultParameters;
    v[geometry::BRotate] = 12;
    const geometry::ParameterMapping affine(v);
    EXPECT_EQ(geometry::LocalPixelAffine(affine, 0, frame, frame, 300, 700), *affine.affine(0, frame, frame));

    // The bent warp in pixels: x' = x + 1e-4 x y, y' = y + 5e-5 x² (frames of 1000 px).
    const double x = 400, y = 600;
    const std::array<double, 6> local = geometry::LocalPixelAffine(BentMapping(), 0, frame, frame, x, y);
    EXPECT_NEAR(local[0], 1 + 1e-4 * y, 1e-9);
    EXPECT_NEAR(local[1], 1e-4 * x, 1e-9);
    EXPECT_NEAR(local[3], 2 * 5e-5 * x, 1e-9);
    EXPECT_NEAR(local[4], 1, 1e-9);
    // It passes through the mapped point itself.
    EXPECT_NEAR(local[0] * x + local[1] * y + local[2], x + 1e-4 * x * y, 1e-9);
    EXPECT_NEAR(local[3] * x + local[4] * y + local[5], y + 5e-5 * x * x, 1e-9);
}

TEST(Mapping, APartnerTheTransformDoesNotReachIsPlacedAtTheCentreForTheUserToPlace) {
    interaction::AlignmentPoints points;
    const BentMapping bent;
    points.add(0, 0.5, 0.5, bent);
    points.add(0, 0.95, 0.5, bent);
    EXPECT_EQ(points.state(0).placedSide, -1);
    EXPECT_DOUBLE_EQ(points.PointBRx[1][0], 0.5 + 0.1 * 0.25);
    EXPECT_EQ(points.state(1).placedSide, 1);
    EXPECT_EQ(points.PointBRx[1][1], 0.5);
    EXPECT_EQ(points.PointBRy[1][1], 0.5);
}
