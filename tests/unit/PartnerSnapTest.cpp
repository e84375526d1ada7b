#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cmath>
#include <random>
#include <vector>

#include "matching/PairSnap.h"
#include "matching/PartnerSnap.h"

// The partner snapped by correlation: accuracy against a known affine map on a textured image,
// and weak matches left where they were.

namespace {

// A continuous texture (a sum of waves of periods 5 to 40 pixels), so that the warped copy is
// sampled exactly, with no resampling of its own.
struct Texture {
    struct Wave {
        double fx, fy, phase, amplitude;
    };
    std::vector<Wave> waves;
    explicit Texture(unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int k = 0; k < 40; ++k) {
            const double period = 5 + 35 * unit(random), angle = 6.283185307179586 * unit(random);
            waves.push_back({std::cos(angle) / period, std::sin(angle) / period, 6.283185307179586 * unit(random),
                             0.5 + unit(random)});
        }
    }
    double at(double x, double y) const {
        double sum = 0;
        for (const Wave& w : waves) sum += w.amplitude * std::sin(6.283185307179586 * (w.fx * x + w.fy * y) + w.phase);
        return sum;
    }
};

// An image of eight-bit grey levels whose pixel centre (u + 0.5, v + 0.5) shows `texture` at
// position `inverse` (u + 0.5, v + 0.5) (a 2 x 3 map; identity for the original).
struct GreyImage {
    int width, height;
    std::vector<float> pixels;
    GreyImage(const Texture* texture, int w, int h, const std::array<double, 6>& inverse = {1, 0, 0, 0, 1, 0})
        : width(w), height(h), pixels(std::size_t(w) * h, 128) {
        if (!texture) return;
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) {
                const double x = inverse[0] * (u + 0.5) + inverse[1] * (v + 0.5) + inverse[2];
                const double y = inverse[3] * (u + 0.5) + inverse[4] * (v + 0.5) + inverse[5];
                pixels[std::size_t(v) * w + u] = float(std::clamp(std::round(128 + 20 * texture->at(x, y)), 0.0, 255.0));
            }
    }
    matching::GreyReader reader() const {
        return [this](int left, int top, int w, int h, float* out) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int u = left + x, v = top + y;
                    out[y * w + x] = u >= 0 && v >= 0 && u < width && v < height ? pixels[std::size_t(v) * width + u] : 128;
                }
        };
    }
};

// Blue pixels to red pixels: turned 8 degrees, scaled 1.15, moved; and its inverse.
const double Angle = 8 * 3.141592653589793 / 180, Scale = 1.15;
const std::array<double, 6> BlueToRed{Scale * std::cos(Angle), -Scale * std::sin(Angle), 23.5,
                                      Scale * std::sin(Angle), Scale * std::cos(Angle), -11.25};
std::array<double, 6> Inverse(const std::array<double, 6>& m) {
    const double det = m[0] * m[4] - m[1] * m[3];
    const double a = m[4] / det, b = -m[1] / det, c = -m[3] / det, d = m[0] / det;
    return {a, b, -(a * m[2] + b * m[5]), c, d, -(c * m[2] + d * m[5])};
}

}  // namespace

TEST(PartnerSnap, FindsThePartnerToATenthOfAPixelOnATexturedImage) {
    const Texture texture(7);
    const GreyImage blue(&texture, 400, 300), red(&texture, 420, 340, Inverse(BlueToRed));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> inside(60, 240), offset(-4, 4);
    std::vector<double> errors;
    for (int k = 0; k < 40; ++k) {
        matching::SnapRequest request{blue.reader(), red.reader()};
        request.pointX = inside(random) + 40, request.pointY = inside(random) - 10;
        const double trueX = BlueToRed[0] * request.pointX + BlueToRed[1] * request.pointY + BlueToRed[2];
        const double trueY = BlueToRed[3] * request.pointX + BlueToRed[4] * request.pointY + BlueToRed[5];
        // The partner placed a few pixels off, the transform (used to map the patch) exact.
        request.partnerX = trueX + offset(random), request.partnerY = trueY + offset(random);
        request.placedToPartner = BlueToRed;
        const matching::SnapResult result = matching::SnapPartner(request);
        ASSERT_TRUE(result.moved) << result.reason << " at pair " << k << ", score " << result.score;
        errors.push_back(std::hypot(result.x - trueX, result.y - trueY));
    }
    std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
    EXPECT_LE(errors[errors.size() / 2], 0.25);
    EXPECT_LT(*std::max_element(errors.begin(), errors.end()), 1.0);
}

TEST(PartnerSnap, WeakMatchesLeaveThePartnerWhereItWas) {
    const Texture texture(7), other(99);
    const GreyImage blue(&texture, 200, 200), flat(nullptr, 200, 200), unrelated(&other, 200, 200);
    struct Case {
        const GreyImage& placed;
        const GreyImage& partner;
        const char* reason;
    };
    const Case cases[] = {
        {flat, blue, "too little detail around the point"},
        {blue, unrelated, "weak match"},
        {blue, flat, "weak match"},
    };
    for (const Case& c : cases) {
        matching::SnapRequest request{c.placed.reader(), c.partner.reader()};
        request.pointX = request.partnerX = 100.25;
        request.pointY = request.partnerY = 90.5;
        const matching::SnapResult result = matching::SnapPartner(request);
        EXPECT_FALSE(result.moved) << c.reason;
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.x, 100.25);
        EXPECT_EQ(result.y, 90.5);
    }
    // A transform that maps everything onto a line compares nothing.
    matching::SnapRequest request{blue.reader(), blue.reader()};
    request.placedToPartner = {1, 2, 0, 2, 4, 0};
    EXPECT_FALSE(matching::SnapPartner(request).moved);
}

// Partners dropped 1, 3 and 5 canvas pixels (of either canvas) from their match, on images of
// different scales shown on 1024-pixel canvases: every one is found, to a fraction of a pixel,
// with the search the window asks for. A best match at the first search's edge grows the search.
TEST(PartnerSnap, FindsPartnersDroppedUpToFiveCanvasPixelsOffOnImagesOfDifferentScales) {
    const Texture texture(3);
    struct Scene {
        const char* name;
        double scale;  // red pixels per blue pixel
        int blueEdge;
    };
    const double canvas = 1024;
    for (const Scene scene : {Scene{"red smaller", 0.45, 1100}, Scene{"red larger", 2.2, 400}, Scene{"alike", 1.05, 700}}) {
        const double a = 5 * 3.141592653589793 / 180;
        const std::array<double, 6> blueToRed{scene.scale * std::cos(a), -scene.scale * std::sin(a), 30,
                                              scene.scale * std::sin(a), scene.scale * std::cos(a), 12};
        const int redEdge = int(scene.blueEdge * scene.scale * 1.2) + 60;
        const GreyImage blue(&texture, scene.blueEdge, scene.blueEdge), red(&texture, redEdge, redEdge, Inverse(blueToRed));
        const double bluePerCanvas = scene.blueEdge / canvas, redPerCanvas = redEdge / canvas;
        std::vector<double> errors;
        for (const double drop : {1.0, 3.0, 5.0})
            for (const bool onBlueCanvas : {false, true})
                for (int direction = 0; direction < 8; ++direction) {
                    SCOPED_TRACE(testing::Message() << scene.name << ", " << drop << " canvas px of the "
                                                    << (onBlueCanvas ? "blue" : "red") << " canvas, direction " << direction);
                    const double angle = direction * 3.141592653589793 / 4;
                    matching::SnapRequest request{blue.reader(), red.reader()};
                    request.pointX = scene.blueEdge * (0.3 + 0.05 * direction);
                    request.pointY = scene.blueEdge * (0.6 - 0.04 * direction);
                    const double trueX = blueToRed[0] * request.pointX + blueToRed[1] * request.pointY + blueToRed[2];
                    const double trueY = blueToRed[3] * request.pointX + blueToRed[4] * request.pointY + blueToRed[5];
                    // Off by `drop` canvas pixels of the red canvas, or of the blue one seen in red pixels.
                    const double off = drop * (onBlueCanvas ? bluePerCanvas * scene.scale : redPerCanvas);
                    request.partnerX = trueX + off * std::cos(angle);
                    request.partnerY = trueY + off * std::sin(angle);
                    request.placedToPartner = blueToRed;
                    request.searchRadius = matching::SearchRadiusFor(bluePerCanvas, redPerCanvas, scene.scale);
                    const matching::SnapResult result = matching::SnapPartner(request);
                    ASSERT_TRUE(result.moved) << result.reason << ", score " << result.score;
                    errors.push_back(std::hypot(result.x - trueX, result.y - trueY));
                }
        std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
        EXPECT_LE(errors[errors.size() / 2], 0.25) << scene.name;
        EXPECT_LT(*std::max_element(errors.begin(), errors.end()), 1.0) << scene.name;
    }
    // A search too small for the drop grows until the peak lies inside it.
    const GreyImage blue(&texture, 400, 400), red(&texture, 480, 480, Inverse(BlueToRed));
    matching::SnapRequest request{blue.reader(), red.reader()};
    request.pointX = 200, request.pointY = 180;
    const double trueX = BlueToRed[0] * 200 + BlueToRed[1] * 180 + BlueToRed[2];
    const double trueY = BlueToRed[3] * 200 + BlueToRed[4] * 180 + BlueToRed[5];
    request.partnerX = trueX + 14, request.partnerY = trueY - 9;
    request.placedToPartner = BlueToRed;
    request.searchRadius = 4;
    const matching::SnapResult grown = matching::SnapPartner(request);
    ASSERT_TRUE(grown.moved) << grown.reason;
    EXPECT_LT(std::hypot(grown.x - trueX, grown.y - trueY), 0.5);
}

// Snap Partner on the pairs themselves, through any mapping object: the anchor stays, the other
// point goes to its match, the pair's state says how it went, and pairs matched through too few
// others are matched again once three give a fit.
namespace {

// BlueToRed between the two images' pixels, as a mapping of canvas fractions that does not say
// it is affine (the snap takes its local map from its derivative).
class PixelMapping final : public geometry::Mapping {
public:
    explicit PixelMapping(std::array<geometry::ImageFrame, 2> frames) : frames_(frames) {}
    bool map(double& x, double& y, int from) const override {
        const std::array<double, 6> m = from == 0 ? BlueToRed : Inverse(BlueToRed);
        const double px = frames_[from].pixelX(x), py = frames_[from].pixelY(y);
        x = frames_[1 - from].fractionX(m[0] * px + m[1] * py + m[2]);
        y = frames_[1 - from].fractionY(m[3] * px + m[4] * py + m[5]);
        return true;
    }
    std::optional<std::array<double, 6>> affine(int, const geometry::ImageFrame&, const geometry::ImageFrame&) const override {
        return std::nullopt;
    }
    bool sameAs(const Mapping&) const override { return false; }

private:
    std::array<geometry::ImageFrame, 2> frames_;
};

struct SnapScene {
    Texture texture{7};
    GreyImage blue{&texture, 400, 300}, red{&texture, 420, 340, Inverse(BlueToRed)};
    matching::PairImages images;
    PixelMapping mapping{{geometry::ImageFrame{400, 300}, geometry::ImageFrame{420, 340}}};
    interaction::AlignmentPoints points;
    SnapScene() {
        images.frames = {geometry::ImageFrame{400, 300}, geometry::ImageFrame{420, 340}};
        images.pixels = [this](int side) { return side == 0 ? blue.reader() : red.reader(); };
        images.canvasSize = 512;
    }
    // A pair placed on blue pixel (x, y), its partner where the mapping puts it, then moved by
    // (dx, dy) red pixels.
    int place(double x, double y, double dx = 0, double dy = 0) {
        const int k = points.add(0, images.frames[0].fractionX(x), images.frames[0].fractionY(y), mapping);
        points.move(1, k, points.PointBRx[1][k] + dx / images.frames[1].edge(),
                    points.PointBRy[1][k] + dy / images.frames[1].edge());
        return k;
    }
    double offTruth(int k) const {
        const double bx = images.frames[0].pixelX(points.PointBRx[0][k]), by = images.frames[0].pixelY(points.PointBRy[0][k]);
        const double tx = BlueToRed[0] * bx + BlueToRed[1] * by + BlueToRed[2];
        const double ty = BlueToRed[3] * bx + BlueToRed[4] * by + BlueToRed[5];
        return std::hypot(images.frames[1].pixelX(points.PointBRx[1][k]) - tx, images.frames[1].pixelY(points.PointBRy[1][k]) - ty);
    }
};

}  // namespace

TEST(PairSnap, TheAnchorStaysAndThePartnerGoesToItsMatchThroughTheMapping) {
    SnapScene scene;
    const int k = scene.place(180, 140, 2.5, -1.75);
    const double blueX = scene.points.PointBRx[0][k], blueY = scene.points.PointBRy[0][k];
    ASSERT_GT(scene.offTruth(k), 2.0);
    // Released on the red side: the blue point, which made the pair, is still the anchor.
    ASSERT_TRUE(matching::SnapPairPartner(scene.points, 1, k, scene.images, scene.mapping));
    EXPECT_EQ(scene.points.PointBRx[0][k], blueX);
    EXPECT_EQ(scene.points.PointBRy[0][k], blueY);
    EXPECT_LT(scene.offTruth(k), 0.25);
    EXPECT_EQ(scene.points.state(k).snap, interaction::PairState::Snap::Snapped);

    // No pixels to read on one side: not snapped, and said why; nothing moves.
    const int j = scene.place(220, 120, 3, 0);
    const double redX = scene.points.PointBRx[1][j];
    matching::PairImages blind = scene.images;
    blind.pixels = [&scene](int side) { return side == 0 ? scene.blue.reader() : matching::GreyReader(); };
    EXPECT_FALSE(matching::SnapPairPartner(scene.points, 0, j, blind, scene.mapping));
    EXPECT_EQ(scene.points.PointBRx[1][j], redX);
    EXPECT_EQ(scene.points.state(j).snap, interaction::PairState::Snap::NotSnapped);
    EXPECT_EQ(scene.points.state(j).snapFailure, static_cast<unsigned char>(matching::SnapFailure::NoPixels));
}

TEST(PairSnap, PairsMatchedThroughTooFewOthersAreMatchedAgainThroughTheFitOfThree) {
    SnapScene scene;
    // The first pair, snapped while it was alone (through a transform fitted to no other pair)
    // and 3 red pixels off; three well-placed pairs come after it.
    const int first = scene.place(150, 110, 3, 0);
    scene.points.setSnap(first, interaction::PairState::Snap::Snapped, 0, 0);
    for (auto [x, y] : {std::pair{90.0, 80.0}, {300.0, 90.0}, {200.0, 230.0}}) scene.place(x, y);
    ASSERT_GT(scene.offTruth(first), 2.5);
    EXPECT_TRUE(matching::SnapAgainThroughTheFit(scene.points, -1, scene.images, scene.mapping));
    EXPECT_LT(scene.offTruth(first), 0.25);
    EXPECT_EQ(scene.points.state(first).snapFitPairs, 3);
    EXPECT_FALSE(matching::SnapAgainThroughTheFit(scene.points, -1, scene.images, scene.mapping))
        << "matched through a usable fit: not again";
}

TEST(PairSnap, APartnerPlacedWhileThePixelsAreReadIsMatchedOnceTheyAreWithoutWaiting) {
    SnapScene scene;
    bool read = false;
    scene.images.ready = [&read](int) { return read; };
    int readsAsked = 0;
    const auto pixels = scene.images.pixels;
    scene.images.pixels = [&](int side) {
        ++readsAsked;
        return pixels(side);
    };
    const int k = scene.place(180, 140, 2.5, -1.75);
    EXPECT_FALSE(matching::SnapPairPartner(scene.points, 0, k, scene.images, scene.mapping));
    EXPECT_EQ(readsAsked, 0) << "no read asked for (it would wait for the whole image)";
    EXPECT_EQ(scene.points.state(k).snapFailure, static_cast<unsigned char>(matching::SnapFailure::PixelsBeingRead));
    EXPECT_FALSE(matching::SnapAgainThroughTheFit(scene.points, -1, scene.images, scene.mapping)) << "still being read";
    read = true;
    EXPECT_TRUE(matching::SnapAgainThroughTheFit(scene.points, -1, scene.images, scene.mapping));
    EXPECT_EQ(scene.points.state(k).snap, interaction::PairState::Snap::Snapped);
    EXPECT_LT(scene.offTruth(k), 0.25);
}
