/*
 * Checks analysis::Analyse against values worked out independently: residuals in canvas and image
 * pixels, RMS and mean error, leave-one-out errors from a direct affine refit, grades by residual,
 * the plain-words transform summary, the suspect mark, and which mapping model the pairs support.
 * Most tests place blue points in canvas fractions and make red points by pushing them through
 * geometry::AnyShift with a fixed parameter vector, adding noise or a deliberate error. They then
 * fill an AnalysisInput from a PairsFixture and compare each FitReport field with the expected
 * value.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "analysis/FitAnalysis.h"
#include "geometry/Transform.h"
#include "unit/PairsFixture.h"

namespace {

// The least-squares affine map red = [bx by 1] B over the pairs whose flag is set, solved
// directly from the normal equations, and the distance of pair k's red point from its prediction.
double AffinePredictionError(const PairsFixture& p, const std::vector<bool>& take, int k) {
    // One row is appended per taken pair, so X is n×3 and Y is n×2; with fewer than three taken
    // pairs X^T X is singular, which is why the caller only uses this when at least three remain.
    Eigen::MatrixXd X(0, 3), Y(0, 2);
    for (std::size_t i = 0; i < p.x[0].size(); ++i) {
        if (!take[i]) continue;
        X.conservativeResize(X.rows() + 1, 3);
        Y.conservativeResize(Y.rows() + 1, 2);
        X.row(X.rows() - 1) << p.x[0][i], p.y[0][i], 1;
        Y.row(Y.rows() - 1) << p.x[1][i], p.y[1][i];
    }
    // Solves the normal equations (X^T X) B = X^T Y by LDLT, giving the 3×2 matrix B whose two
    // columns predict red x and red y from [bx by 1].
    const Eigen::MatrixXd B = (X.transpose() * X).ldlt().solve(X.transpose() * Y);
    const Eigen::RowVector3d x(p.x[0][k], p.y[0][k], 1);
    const Eigen::RowVector2d predicted = x * B;
    return std::hypot(p.x[1][k] - predicted[0], p.y[1][k] - predicted[1]);
}

}  // namespace

TEST(FitAnalysis, ResidualsRmsMeanErrorAndLeaveOneOutAgreeWithADirectComputation) {
    struct Case {
        std::string name;
        int pairs;
        double noise;        // canvas fractions
        int outlier;         // pair moved 0.05 off, or -1
        int unused;          // pair left out of the fit, or -1
    };
    const Case cases[] = {
        {"exact, three pairs", 3, 0, -1, -1},       {"exact, eight pairs", 8, 0, -1, -1},
        {"noisy", 12, 0.001, -1, -1},               {"one wrong pair", 10, 0.0005, 4, -1},
        {"one pair left out", 9, 0.0005, -1, 2},    {"two pairs", 2, 0.001, -1, -1},
    };
    // The same twelve parameters feed MappingOf for the analysis and AnyShift for the expected
    // values, so both sides measure residuals from one transform.
    const geometry::ParameterVector v{2, -1, 5, 102, 99, -3, 101, 100, 1, 0, -2, 1};
    const int S = 512;
    for (const Case& c : cases) {
        // Seeded from the pair count and the outlier so each case is reproducible; "one wrong
        // pair" seeds 10·31+4 = 314.
        std::mt19937_64 random(c.pairs * 31 + c.outlier);
        std::uniform_real_distribution<double> coordinate(0.1, 0.9), noise(-c.noise, c.noise);
        PairsFixture p;
        std::vector<bool> used(c.pairs, true);
        for (int k = 0; k < c.pairs; ++k) {
            // rx and ry start equal to the blue point and AnyShift maps them in place; then noise
            // is added, and the outlier gets 0.05 in x, which is 25.6 canvas pixels at S = 512.
            double bx = coordinate(random), by = coordinate(random), rx = bx, ry = by;
            geometry::AnyShift(v, rx, ry, 0, true);
            rx += noise(random) + (k == c.outlier ? 0.05 : 0);
            ry += noise(random);
            p.add(bx, by, rx, ry);
        }
        if (c.unused >= 0) used[c.unused] = false;
        // The used flags are copied into a plain bool array because the input takes a
        // pointer-and-count span that a std::vector<bool> cannot supply; the array must outlive
        // the Analyse call.
        std::unique_ptr<bool[]> usedFlags(new bool[c.pairs]);
        for (int k = 0; k < c.pairs; ++k) usedFlags[k] = used[k];

        analysis::AnalysisInput in;
        in.pairs = p.view();
        in.used = {usedFlags.get(), static_cast<std::size_t>(c.pairs)};
        in.mapping = geometry::MappingOf(v);
        in.canvasSize = S;
        // Blue is 600×400 and red is 1200×1600, so image residuals scale by red's longer edge,
        // 1600.
        in.frames = {geometry::ImageFrame{600, 400}, geometry::ImageFrame{1200, 1600}};
        const analysis::FitReport report = analysis::Analyse(in);

        double squares = 0;
        int n = 0;
        for (int k = 0; k < c.pairs; ++k) {
            double x = p.x[0][k], y = p.y[0][k];
            geometry::AnyShift(v, x, y, 0, true);
            const double d = std::hypot(p.x[1][k] - x, p.y[1][k] - y);
            // Residuals are checked for every pair, the unused one included, but only used pairs
            // add to squares and n for the RMS.
            EXPECT_NEAR(report.pairs[k].residualCanvas, d * S, 1e-9) << c.name;
            EXPECT_NEAR(report.pairs[k].residualImage, d * 1600, 1e-9) << c.name;  // the red image's longer edge
            if (used[k]) squares += d * S * d * S, ++n;
            // Leave-one-out: the affine fit without this pair (or of all used pairs, for one
            // not used), computed by refitting.
            std::vector<bool> others = used;
            // For a pair that is already unused this changes nothing, so its leave-one-out is the
            // fit of all used pairs.
            others[k] = false;
            const int remaining = static_cast<int>(std::count(others.begin(), others.end(), true));
            // Fewer than three remaining pairs cannot fix an affine map, so NaN is expected; "two
            // pairs" leaves one and "exact, three pairs" leaves two, so every pair in both cases
            // expects NaN.
            if (remaining >= 3) {
                EXPECT_NEAR(report.pairs[k].leaveOneOutCanvas, AffinePredictionError(p, others, k) * S, 1e-6) << c.name << " " << k;
            } else {
                EXPECT_TRUE(std::isnan(report.pairs[k].leaveOneOutCanvas)) << c.name << " " << k;
            }
            // Only the planted outlier may be marked, so cases with outlier −1 expect no mark at
            // all.
            EXPECT_EQ(report.pairs[k].suspect, k == c.outlier) << c.name << " " << k << " loo " << report.pairs[k].leaveOneOutCanvas << " res " << report.pairs[k].residualCanvas;
        }
        EXPECT_EQ(report.usedCount, n) << c.name;
        EXPECT_NEAR(report.rmsCanvas, std::sqrt(squares / n), 1e-9) << c.name;
        // Expected parameter count by used pairs: 2 for one, 4 for two, 6 for three or more.
        const int fitted = n == 1 ? 2 : n == 2 ? 4 : 6;
        EXPECT_EQ(report.fittedParameters, fitted) << c.name;
        // Mean error divides by the degrees of freedom 2n − fitted; "two pairs" gives 4 − 4 = 0
        // and "exact, three pairs" gives 6 − 6 = 0, so both expect NaN, while "noisy" uses 24 − 6
        // = 18.
        if (2 * n > fitted) EXPECT_NEAR(report.meanErrorCanvas, std::sqrt(squares / (2 * n - fitted)), 1e-9) << c.name;
        else EXPECT_TRUE(std::isnan(report.meanErrorCanvas)) << c.name;
    }
}

TEST(FitAnalysis, GradesByCanvasPixels) {
    PairsFixture p;
    // Each offset is divided by 256, so at a 256-pixel canvas the red point lies off canvas pixels
    // to the right; the grades below assume that canvas size, since none is set.
    for (double off : {0.0, 1.0, 1.01, 4.99, 5.0}) p.add(0.5, 0.5, 0.5 + off / 256, 0.5);
    analysis::AnalysisInput in;
    in.pairs = p.view();
    const analysis::FitReport report = analysis::Analyse(in);
    using analysis::Grade;
    // The cases place the boundaries: 1.0 is still Good, 1.01 to 4.99 is Fair, and 5.0 is Poor.
    const Grade expected[] = {Grade::Good, Grade::Good, Grade::Fair, Grade::Fair, Grade::Poor};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(report.pairs[k].grade, expected[k]) << k;
    EXPECT_TRUE(std::isnan(report.pairs[0].residualImage));  // no red image
}

TEST(FitAnalysis, DescribesKnownTransformsInPlainWords) {
    struct Case {
        const char* name;
        geometry::ParameterVector v;
        std::array<double, 6> matrix;  // canvas pixels at 256
        double rotation, scaleX, scaleY, shear;
    };
    // Copies the default parameters and changes one entry, so each case isolates a single control.
    auto with = [](int i, double value) {
        geometry::ParameterVector v = geometry::DefaultParameters;
        v[i] = value;
        return v;
    };
    // A matrix reads x' = m0·x + m1·y + m2 and y' = m3·x + m4·y + m5 in 256-pixel units; scale 2
    // gives −128 so x = 128 stays put (2·128 − 128), skew 0.2 gives −25.6 = −0.2·128 likewise, and
    // offset V 10 moves x by 25.6, a tenth of 256.
    const Case cases[] = {
        {"identity", geometry::DefaultParameters, {1, 0, 0, 0, 1, 0}, 0, 100, 100, 0},
        // A positive blue angle turns a blue point counter-clockwise into red: (x, y) -> (y, S - x).
        {"blue rotation 90", with(geometry::BRotate, 90), {0, 1, 0, -1, 0, 256}, -90, 100, 100, 0},
        {"blue scale H 200", with(geometry::BScaleH, 200), {2, 0, -128, 0, 1, 0}, 0, 200, 100, 0},
        // Skew 21 is a factor 0.2: x gains 0.2 y.
        {"blue skew H 21", with(geometry::BSkewH, 21), {1, 0.2, -25.6, 0, 1, 0}, 0, 100, 100, 0.2},
        {"offset V 10", with(geometry::OffsetV, 10), {1, 0, 25.6, 0, 1, 0}, 0, 100, 100, 0},
    };
    for (const Case& c : cases) {
        analysis::AnalysisInput in;
        in.mapping = geometry::MappingOf(c.v);
        const analysis::TransformSummary t = analysis::Analyse(in).transform;
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(t.matrix[i], c.matrix[i], 1e-9) << c.name << " " << i;
        EXPECT_NEAR(t.rotationDegrees, c.rotation, 1e-9) << c.name;
        EXPECT_NEAR(t.scaleX, c.scaleX, 1e-9) << c.name;
        EXPECT_NEAR(t.scaleY, c.scaleY, 1e-9) << c.name;
        EXPECT_NEAR(t.shear, c.shear, 1e-9) << c.name;
        EXPECT_FALSE(t.inImagePixels);
    }
    // In image pixels: blue 400 x 200 onto red 200 x 100 under the identity is half the size.
    analysis::AnalysisInput in;
    // Both edges halve from blue to red, so each scale reads 50 percent with no vertical shift.
    in.frames = {geometry::ImageFrame{400, 200}, geometry::ImageFrame{200, 100}};
    const analysis::TransformSummary t = analysis::Analyse(in).transform;
    EXPECT_TRUE(t.inImagePixels);
    EXPECT_NEAR(t.scaleX, 50, 1e-9);
    EXPECT_NEAR(t.scaleY, 50, 1e-9);
    EXPECT_NEAR(t.shiftY, 0, 1e-9);
}

// The suspect mark falls on a pair that is off among its neighbours, never on one that is merely
// far from the others, and on nothing while too few pairs leave the others' scatter unknown.
TEST(FitAnalysis, SuspectMarksTheWrongPairNotTheIsolatedOne) {
    struct Placed {
        double x, y;    // blue canvas pixels
        double dx, dy;  // the red point's error, canvas pixels
    };
    struct Case {
        const char* name;
        std::vector<Placed> pairs;
        int suspect;  // -1: none
    };
    const int S = 512;
    const Case cases[] = {
        {"clustered but wrong, among eight",
         {{60, 70, .3, -.2}, {400, 80, -.2, .4}, {90, 420, .1, .3}, {410, 400, -.4, -.1}, {230, 240, .2, .2},
          {240, 250, 8, -5}, {300, 150, -.3, .1}, {150, 300, .4, -.3}},
         5},
        {"isolated but right, clustered but wrong, five pairs",
         {{80, 90, 1.2, -.8}, {150, 100, -1, 1.1}, {110, 170, .9, 1.3}, {130, 130, 12, -10}, {480, 470, 0, 0}},
         3},
        {"isolated but right, the others noisy",
         {{80, 90, 1.2, -.8}, {150, 100, -1, 1.1}, {110, 170, .9, 1.3}, {130, 130, -.7, -1}, {160, 160, .5, -1.2},
          {480, 470, 0, 0}},
         -1},
        {"four pairs leave no scatter to judge by", {{60, 70, 0, 0}, {400, 80, 0, 0}, {90, 420, 0, 0}, {300, 300, 20, 0}}, -1},
        {"all within a pixel", {{60, 70, .6, -.5}, {400, 80, -.5, .7}, {90, 420, .4, .3}, {410, 400, -.7, -.6}, {230, 240, .2, .9}}, -1},
    };
    // The same parameter vector as above; the planted errors are added after the mapping, in
    // canvas pixels.
    const geometry::ParameterVector v{2, -1, 5, 102, 99, -3, 101, 100, 1, 0, -2, 1};
    for (const Case& c : cases) {
        PairsFixture p;
        for (const Placed& q : c.pairs) {
            // Blue is converted to canvas fractions and mapped; the error is divided by S so that
            // dx and dy stay in canvas pixels.
            double rx = q.x / S, ry = q.y / S;
            geometry::AnyShift(v, rx, ry, 0, true);
            p.add(q.x / S, q.y / S, rx + q.dx / S, ry + q.dy / S);
        }
        analysis::AnalysisInput in;
        in.pairs = p.view();
        in.mapping = geometry::MappingOf(v);
        in.canvasSize = S;
        const analysis::FitReport report = analysis::Analyse(in);
        // Every pair is checked, so a mark on the wrong pair and a missing mark both fail; the
        // four-pair case expects no mark even on its 20-pixel error.
        for (std::size_t k = 0; k < c.pairs.size(); ++k)
            EXPECT_EQ(report.pairs[k].suspect, int(k) == c.suspect)
                << c.name << ": pair " << k << ", leave-one-out " << report.pairs[k].leaveOneOutCanvas;
    }
}

TEST(FitAnalysis, TheModelSupportedIsThePlainestNoRicherOneBeatsBeyondThePairsScatter) {
    using geometry::ModelKind;
    using Map = std::function<void(double&, double&)>;
    // A similarity: uniform scale 1.05, rotation by 0.2 radians, then a shift.
    const Map similarity = [](double& x, double& y) {
        const double c = 1.05 * std::cos(0.2), s = 1.05 * std::sin(0.2), u = c * x - s * y + 0.05, v = s * x + c * y - 0.1;
        x = u, y = v;
    };
    const Map affine = [](double& x, double& y) {
        const double u = 0.95 * x + 0.12 * y + 0.02, v = -0.07 * x + 1.08 * y - 0.03;
        x = u, y = v;
    };
    // A projective map: both outputs share the denominator w, which varies across the unit square.
    const Map perspective = [](double& x, double& y) {
        const double w = 1 + 0.35 * x - 0.25 * y, u = (1.05 * x + 0.1 * y + 0.02) / w, v = (-0.05 * x + 0.92 * y + 0.06) / w;
        x = u, y = v;
    };
    const Map cubic = [](double& x, double& y) {
        const double u = x + 0.25 * x * x * x - 0.2 * x * y * y + 0.03 * x * x, v = y + 0.2 * y * y * y + 0.15 * x * x * y;
        x = u, y = v;
    };
    // A Gaussian bump of width 0.08 centred at (0.45, 0.55), moving points at most 0.02 in x and
    // 0.015 in y, so only a local model can follow it.
    const Map bump = [](double& x, double& y) {
        const double g = std::exp(-((x - 0.45) * (x - 0.45) + (y - 0.55) * (y - 0.55)) / (2 * 0.08 * 0.08));
        x += 0.02 * g, y -= 0.015 * g;
    };
    // HalfPixel is half a canvas pixel as a fraction, 0.5/512.
    constexpr double S = 512, HalfPixel = 0.5 / S;
    struct Case {
        const char* name;
        const Map& map;
        int pairs;
        double noise;  // canvas fractions, each coordinate
        ModelKind supported;
        std::optional<ModelKind> tooFew;  // a richer model said to be beyond these pairs
    } cases[] = {
        {"four exact pairs of a similarity", similarity, 4, 0, ModelKind::Similarity, ModelKind::Projective},
        {"a similarity, noisy", similarity, 30, HalfPixel, ModelKind::Similarity, std::nullopt},
        {"an affine map, noisy", affine, 30, HalfPixel, ModelKind::Affine, std::nullopt},
        {"a perspective, exact", perspective, 30, 0, ModelKind::Projective, std::nullopt},
        {"a perspective, noisy", perspective, 30, HalfPixel, ModelKind::Projective, std::nullopt},
        {"six hand pairs of a perspective", perspective, 6, HalfPixel, ModelKind::Projective, ModelKind::Polynomial3},
        {"a cubic warp, noisy", cubic, 60, HalfPixel, ModelKind::Polynomial3, std::nullopt},
        {"a local bump, noisy", bump, 200, HalfPixel, ModelKind::ThinPlateSpline, std::nullopt},
        {"a local bump, 1,200 pairs", bump, 1200, HalfPixel, ModelKind::ThinPlateSpline, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case reseeds with 11, so cases differ only in map, pair count and noise.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> inside(0.1, 0.9);
        std::normal_distribution<double> error(0, 1);
        std::array<std::vector<double>, 4> p;
        for (int i = 0; i < c.pairs; ++i) {
            const double x = inside(random), y = inside(random);
            double u = x, v = y;
            c.map(u, v);
            p[0].push_back(x), p[1].push_back(y);
            // Noise is Gaussian with standard deviation c.noise on each red coordinate.
            p[2].push_back(u + c.noise * error(random)), p[3].push_back(v + c.noise * error(random));
        }
        analysis::AnalysisInput in;
        // Blue x, blue y, red x and red y, in that order.
        in.pairs = {p[0], p[1], p[2], p[3]};
        in.canvasSize = static_cast<int>(S);
        in.compareModels = true;
        const analysis::FitReport report = analysis::Analyse(in);
        // Guards the index into report.models; a negative value would mean no model is reported as
        // supported.
        ASSERT_GE(report.supportedModel, 0) << c.name;
        EXPECT_EQ(std::string(geometry::ModelName(report.models[report.supportedModel].kind)),
                  geometry::ModelName(c.supported))
            << c.name;
        if (c.tooFew) {
            // The richer model must be listed as one these pairs are too few to judge; e.g. four
            // exact similarity pairs list Projective.
            EXPECT_NE(std::find(report.tooFewToTell.begin(), report.tooFewToTell.end(), *c.tooFew), report.tooFewToTell.end())
                << c.name;
        }
    }
}
