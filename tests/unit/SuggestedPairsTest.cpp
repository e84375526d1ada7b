#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <random>

#include "geometry/ChosenModel.h"
#include "matching/SuggestedPairs.h"
#include "matching/SuggestionList.h"
#include "matching/SuggestionSession.h"

// Suggested pairs: recovered from a textured image and a copy under a known map to a fraction of
// a pixel, the same on every run, guided by a transform to more pairs, and honest when nothing
// matches.

namespace {

using Map = std::function<void(double&, double&)>;  // blue image pixels to red ones

// Discs and bars of many greys on a faint noise: the detail features are found on.
matching::GreyImage Texture(int width, int height, unsigned seed) {
    matching::GreyImage image{width, height, std::vector<unsigned char>(std::size_t(width) * height)};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grey(0, 255), noise(-6, 6);
    std::vector<double> level(image.pixels.size(), 128);
    std::uniform_real_distribution<double> x(0, width), y(0, height), r(3, 14);
    for (int k = 0; k < width * height / 900; ++k) {
        const double cx = x(random), cy = y(random), radius = r(random);
        const int value = grey(random);
        const bool disc = k % 2 == 0;
        for (int j = std::max(0, int(cy - radius)); j < std::min(height, int(cy + radius) + 1); ++j)
            for (int i = std::max(0, int(cx - radius)); i < std::min(width, int(cx + radius) + 1); ++i)
                if (!disc || std::hypot(i + 0.5 - cx, j + 0.5 - cy) <= radius) level[std::size_t(j) * width + i] = value;
    }
    for (std::size_t i = 0; i < level.size(); ++i) image.pixels[i] = static_cast<unsigned char>(std::clamp(level[i] + noise(random), 0.0, 255.0));
    return image;
}

// Clouds: random levels on grids from 6 to 192 cells across, blended, the finer ones fainter: the
// unrepeated detail of a photograph of nature, unlike the discs of the texture above.
matching::GreyImage Clouds(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> level(-1, 1);
    std::vector<double> sum(std::size_t(width) * height, 0);
    for (int cells = 6, octave = 0; cells <= 192; cells *= 2, ++octave) {
        const int gw = cells + 2, gh = cells * height / width + 2;
        std::vector<double> grid(std::size_t(gw) * gh);
        for (double& g : grid) g = level(random);
        const double amplitude = std::pow(0.6, octave), step = double(width) / cells;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double gx = x / step, gy = y / step;
                const int i = int(gx), j = int(gy);
                const double ax = gx - i, ay = gy - j;
                auto at = [&](int a, int b) { return grid[std::size_t(std::min(b, gh - 1)) * gw + std::min(a, gw - 1)]; };
                sum[std::size_t(y) * width + x] += amplitude * ((at(i, j) * (1 - ax) + at(i + 1, j) * ax) * (1 - ay) +
                                                                (at(i, j + 1) * (1 - ax) + at(i + 1, j + 1) * ax) * ay);
            }
    }
    matching::GreyImage image{width, height, std::vector<unsigned char>(sum.size())};
    for (std::size_t i = 0; i < sum.size(); ++i) image.pixels[i] = static_cast<unsigned char>(std::clamp(128 + 60 * sum[i], 0.0, 255.0));
    return image;
}

// `source` seen through `toSource` (red pixel centres to blue image pixels), bilinearly.
matching::GreyImage Warped(const matching::GreyImage& source, int width, int height, const Map& toSource) {
    matching::GreyImage out{width, height, std::vector<unsigned char>(std::size_t(width) * height, 128)};
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            double x = i + 0.5, y = j + 0.5;
            toSource(x, y);
            const double fx = x - 0.5, fy = y - 0.5;
            const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
            if (x0 < 0 || y0 < 0 || x0 + 1 >= source.width || y0 + 1 >= source.height) continue;
            const double ax = fx - x0, ay = fy - y0;
            auto at = [&](int px, int py) { return double(source.pixels[std::size_t(py) * source.width + px]); };
            const double v = (at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax) * (1 - ay) +
                             (at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax) * ay;
            out.pixels[std::size_t(j) * width + i] = static_cast<unsigned char>(v + 0.5);
        }
    return out;
}

// The map undone by Newton's method (these gentle maps: to 1e-9 px in a few steps).
Map Inverse(Map forward) {
    return [forward](double& u, double& v) {
        double x = u, y = v;
        for (int k = 0; k < 6; ++k) {
            double fx = x, fy = y, ax = x + 1e-6, ay = y, bx = x, by = y + 1e-6;
            forward(fx, fy), forward(ax, ay), forward(bx, by);
            const double a = (ax - fx) / 1e-6, b = (bx - fx) / 1e-6, c = (ay - fy) / 1e-6, d = (by - fy) / 1e-6;
            const double det = a * d - b * c, rx = fx - u, ry = fy - v;
            x -= (d * rx - b * ry) / det, y -= (-c * rx + a * ry) / det;
        }
        u = x, v = y;
    };
}

// A plane seen at an angle (image pixels of 800 x 600 images).
void Seen(double& x, double& y) {
    constexpr double H[9] = {0.95, 0.06, 20, -0.04, 1.02, 12, 0.00012, -0.00008, 1};
    const double w = H[6] * x + H[7] * y + H[8];
    const double u = (H[0] * x + H[1] * y + H[2]) / w, v = (H[3] * x + H[4] * y + H[5]) / w;
    x = u, y = v;
}

// Four pairs on the map, in canvas fractions of 800 x 600 images: what a user places by hand.
geometry::SharedMapping GuideOnTheMap(const Map& seen) {
    const geometry::ImageFrame frame{800, 600};
    std::vector<double> bx, by, rx, ry;
    for (auto [x, y] : {std::pair{100.0, 100.0}, {700.0, 120.0}, {650.0, 520.0}, {120.0, 480.0}}) {
        double u = x, v = y;
        seen(u, v);
        bx.push_back(frame.fractionX(x)), by.push_back(frame.fractionY(y));
        rx.push_back(frame.fractionX(u)), ry.push_back(frame.fractionY(v));
    }
    geometry::ChosenModel model{geometry::ModelKind::Projective, 0, std::nullopt};
    return geometry::Refit(model, {bx, by, rx, ry}).empty() ? model.mapping() : nullptr;
}

class SuggestedPairs : public testing::Test {
protected:
    void SetUp() override {
        request.blue = Texture(800, 600, 5);
        request.red = Warped(request.blue, 800, 600, Inverse(Seen));
        request.blueFrame = request.redFrame = {800, 600};
    }
    // The worst and mean distance, in red image pixels, of the suggestions from the true map.
    std::pair<double, double> offTheMap(const matching::Suggestions& s, const Map& seen = Seen) const {
        double worst = 0, sum = 0;
        for (const matching::Suggestion& p : s.pairs) {
            double x = request.blueFrame.pixelX(p.blueX), y = request.blueFrame.pixelY(p.blueY);
            seen(x, y);
            const double e = std::hypot(x - request.redFrame.pixelX(p.redX), y - request.redFrame.pixelY(p.redY));
            worst = std::max(worst, e), sum += e;
        }
        return {worst, s.pairs.empty() ? INFINITY : sum / s.pairs.size()};
    }
    matching::SuggestionRequest request;
    std::atomic<bool> cancel{false};
};

}  // namespace

TEST_F(SuggestedPairs, AreFoundOnTheTrueMapAndTheSameEveryRun) {
    const matching::Suggestions first = matching::SuggestPairs(request, cancel);
    ASSERT_TRUE(first.failure.empty()) << first.failure;
    EXPECT_GE(first.pairs.size(), 30u);
    // Refined by correlation: a tenth of a pixel off on average (the features alone: 0.6).
    const auto [worst, mean] = offTheMap(first);
    EXPECT_LT(mean, 0.2);
    EXPECT_LT(worst, 0.7);
    const matching::Suggestions again = matching::SuggestPairs(request, cancel);
    ASSERT_EQ(again.pairs.size(), first.pairs.size());
    for (std::size_t k = 0; k < first.pairs.size(); ++k) {
        EXPECT_EQ(again.pairs[k].blueX, first.pairs[k].blueX);
        EXPECT_EQ(again.pairs[k].redY, first.pairs[k].redY);
    }
}

TEST_F(SuggestedPairs, EachModelsMapIsRecoveredFilteredByItsOwnProxy) {
    // The affine models are filtered by an affine map, the others by a projective one (with a
    // wider reach for the warps, which it only approaches); each set is refitted with its model.
    auto bump = [](double x, double y) { return std::exp(-((x - 420) * (x - 420) + (y - 280) * (y - 280)) / (2 * 110.0 * 110)); };
    struct Case {
        const char* name;
        geometry::ModelKind model;
        Map seen;  // blue pixels to red
    } cases[] = {
        {"similarity", geometry::ModelKind::Similarity,
         [](double& x, double& y) {
             const double c = 1.05 * std::cos(0.1), s = 1.05 * std::sin(0.1), u = c * x - s * y + 40, v = s * x + c * y - 30;
             x = u, y = v;
         }},
        {"affine", geometry::ModelKind::Affine,
         [](double& x, double& y) {
             const double u = 1.03 * x + 0.08 * y - 20, v = -0.05 * x + 0.97 * y + 15;
             x = u, y = v;
         }},
        {"projective", geometry::ModelKind::Projective, Seen},
        {"polynomial 2", geometry::ModelKind::Polynomial2,
         [](double& x, double& y) { x = x + 18 * (x / 800) * (x / 800) - 6, y = y + 14 * (x / 800) * (y / 600) + 4; }},
        {"polynomial 3", geometry::ModelKind::Polynomial3,
         [](double& x, double& y) {
             const double u = x + 14 * std::pow(x / 800, 3) - 9 * (x / 800) * (y / 600) * (y / 600) + 5;
             const double v = y + 12 * std::pow(y / 600, 3) + 6 * (x / 800) * (x / 800) * (y / 600) - 4;
             x = u, y = v;
         }},
        {"spline", geometry::ModelKind::ThinPlateSpline,
         [bump](double& x, double& y) {
             const double g = bump(x, y), u = x + 7 * g + 3, v = y - 6 * g + 2;
             x = u, y = v;
         }},
    };
    for (const Case& c : cases) {
        request.red = Warped(request.blue, 800, 600, Inverse(c.seen));
        request.model = c.model;
        const matching::Suggestions s = matching::SuggestPairs(request, cancel);
        ASSERT_TRUE(s.failure.empty()) << c.name << ": " << s.failure;
        EXPECT_GE(s.pairs.size(), 30u) << c.name;
        const auto [worst, mean] = offTheMap(s, c.seen);
        EXPECT_LT(mean, 0.2) << c.name;
        EXPECT_LT(worst, 0.7) << c.name;
    }
}

TEST_F(SuggestedPairs, AGuideFindsMoreAndOnRepeatedTextureTwiceAsMany) {
    // A tile of texture repeated across the image: each feature has a twin every 48 pixels, which
    // the ratio test cannot tell apart, unless only the twin near where the guide expects it is
    // looked at.
    matching::GreyImage repeated = request.blue;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> noise(-8, 8);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            repeated.pixels[std::size_t(y) * 800 + x] = static_cast<unsigned char>(
                std::clamp(request.blue.pixels[std::size_t(200 + y % 48) * 800 + 300 + x % 48] + noise(random), 0, 255));
    struct Case {
        const char* name;
        matching::GreyImage blue;
        double atLeast;  // times the unguided pairs
    } cases[] = {{"texture", request.blue, 1.0}, {"repeated texture", repeated, 2.0}};
    for (const Case& c : cases) {
        request.blue = c.blue;
        request.red = Warped(c.blue, 800, 600, Inverse(Seen));
        request.guide = nullptr;
        const matching::Suggestions plain = matching::SuggestPairs(request, cancel);
        request.guide = GuideOnTheMap(Seen);
        ASSERT_TRUE(request.guide);
        const matching::Suggestions guided = matching::SuggestPairs(request, cancel);
        ASSERT_TRUE(guided.failure.empty()) << c.name << ": " << guided.failure;
        EXPECT_GE(double(guided.pairs.size()), c.atLeast * plain.pairs.size()) << c.name;
        EXPECT_GE(guided.pairs.size(), 30u) << c.name;
        EXPECT_LT(offTheMap(guided).first, 0.7) << c.name;
    }
}

TEST_F(SuggestedPairs, SayWhyWhenNothingMatches) {
    // Two planes: the left half of the red image seen as before, the right half another way.
    matching::GreyImage folded = request.red;
    const matching::GreyImage other = Warped(request.blue, 800, 600, [](double& x, double& y) {
        const double u = 0.93 * x + 0.09 * y - 25, v = -0.07 * x + 0.96 * y + 30;
        x = u, y = v;
    });
    for (int y = 0; y < 600; ++y)
        std::copy_n(other.pixels.begin() + std::ptrdiff_t(y) * 800 + 400, 400,
                    folded.pixels.begin() + std::ptrdiff_t(y) * 800 + 400);
    struct Case {
        const char* name;
        matching::GreyImage red;
        const char* says;
    } cases[] = {
        {"a blank image", {800, 600, std::vector<unsigned char>(800 * 600, 200)}, "too few features"},
        {"an unrelated image", Texture(800, 600, 99), "no consistent transform"},
        {"a scene of two planes", folded, "no single 2-D transform relates the images"},
    };
    for (Case& c : cases) {
        request.red = c.red;
        const matching::Suggestions s = matching::SuggestPairs(request, cancel);
        EXPECT_TRUE(s.pairs.empty()) << c.name;
        EXPECT_NE(s.failure.find(c.says), std::string::npos) << c.name << ": " << s.failure;
    }
    // Unguided, the way out is named where there is one: three pairs by hand for a repeated
    // pattern, mirroring for a mirrored copy; none for two unrelated views of nature.
    matching::GreyImage repeated = request.blue;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            repeated.pixels[std::size_t(y) * 800 + x] = request.blue.pixels[std::size_t(200 + y % 48) * 800 + 300 + x % 48];
    matching::GreyImage mirrored = request.blue;
    for (int y = 0; y < 600; ++y)
        std::reverse(mirrored.pixels.begin() + std::ptrdiff_t(y) * 800, mirrored.pixels.begin() + std::ptrdiff_t(y + 1) * 800);
    struct WayOut {
        const char* name;
        matching::GreyImage blue, red;
        const char* says;  // empty: no way out named
    } ways[] = {
        {"a repeated pattern", repeated, Warped(repeated, 800, 600, Inverse(Seen)), "three pairs placed by hand"},
        {"a mirrored copy", request.blue, mirrored, "mirror it"},
        {"unrelated clouds", Clouds(800, 600, 3), Clouds(800, 600, 4), ""},
    };
    for (const WayOut& w : ways) {
        request.blue = w.blue, request.red = w.red;
        const matching::Suggestions s = matching::SuggestPairs(request, cancel);
        EXPECT_TRUE(s.pairs.empty()) << w.name;
        if (*w.says) {
            EXPECT_NE(s.failure.find(w.says), std::string::npos) << w.name << ": " << s.failure;
        } else {
            EXPECT_EQ(s.failure.find("three pairs"), std::string::npos) << w.name << ": " << s.failure;
            EXPECT_EQ(s.failure.find("mirror"), std::string::npos) << w.name << ": " << s.failure;
        }
    }
    // Guided, the way out has been taken.
    request.blue = Texture(800, 600, 5);
    request.red = Texture(800, 600, 99);
    request.guide = GuideOnTheMap(Seen);
    const matching::Suggestions guided = matching::SuggestPairs(request, cancel);
    EXPECT_TRUE(guided.pairs.empty());
    EXPECT_NE(guided.failure.find("no consistent transform"), std::string::npos) << guided.failure;
    EXPECT_EQ(guided.failure.find("three pairs"), std::string::npos) << guided.failure;
    // Cancelled once the work is under way (past the features, as the refinement begins): it
    // stops there and offers nothing.
    request.guide = nullptr;
    request.blue = Texture(800, 600, 5);
    request.red = Warped(request.blue, 800, 600, Inverse(Seen));
    int last = 0;
    const matching::Suggestions stopped = matching::SuggestPairs(request, cancel, [&](int percent) {
        last = percent;
        if (percent >= 70) cancel = true;
    });
    EXPECT_EQ(stopped.failure, "cancelled");
    EXPECT_TRUE(stopped.pairs.empty());
    EXPECT_LT(last, 100);
}

TEST(SuggestionList, TakesRowsOnceInOrderAndKeepsTheCanvasPointsInStep) {
    matching::SuggestionList list;
    std::vector<matching::Suggestion> five;
    for (int k = 0; k < 5; ++k) five.push_back({0.1 * k, 0.2, 0.3 + 0.1 * k, 0.4, 1.0, 0.1});
    list.assign(five);
    list.select(3);
    // Repeated, missing and unordered rows: each row that is there taken once, in row order.
    const std::vector<matching::Suggestion> taken = list.take({4, 1, 1, 9, -1});
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].blueX, five[1].blueX);
    EXPECT_EQ(taken[1].blueX, five[4].blueX);
    EXPECT_EQ(list.selected(), -1);
    ASSERT_EQ(list.size(), 3u);
    const std::vector<double> left{five[0].blueX, five[2].blueX, five[3].blueX};
    EXPECT_TRUE(std::ranges::equal(list.x(0), left));
    EXPECT_EQ(list.x(1).size(), 3u);
    EXPECT_EQ(list.x(1)[2], five[3].redX);
    EXPECT_EQ(list.rowsFrom(1), (std::vector<int>{1, 2}));
}

TEST_F(SuggestedPairs, AreCorrespondencesWhateverModelIsChosenAndSpreadOverTheOverlap) {
    // A strong perspective: whatever model is chosen when Suggest Pairs runs (the twelve
    // parameters ask for an affine one), the pairs cover the overlap, and the projective map
    // fitted to them afterwards lies on the truth.
    auto strong = [](double& x, double& y) {
        const double w = 0.0005 * x + 0.0003 * y + 1;
        const double u = (1.05 * x + 0.2 * y + 10) / w, v = (-0.03 * x + 1.1 * y + 15) / w;
        x = u, y = v;
    };
    request.red = Warped(request.blue, 800, 600, Inverse(strong));
    for (geometry::ModelKind model : {geometry::ModelKind::Affine, geometry::ModelKind::Similarity,
                                      geometry::ModelKind::ThinPlateSpline}) {
        request.model = model;
        const matching::Suggestions s = matching::SuggestPairs(request, cancel);
        const char* name = geometry::ModelName(model);
        ASSERT_TRUE(s.failure.empty()) << name << ": " << s.failure;
        EXPECT_EQ(s.note.find("% of where the images overlap"), std::string::npos) << name << ": " << s.note;
        if (model != geometry::ModelKind::ThinPlateSpline) {  // an affine map leaves them far off: said
            EXPECT_NE(s.note.find("the chosen model leaves"), std::string::npos) << name << ": " << s.note;
        }
        std::vector<double> bx, by, rx, ry;
        for (const matching::Suggestion& p : s.pairs) bx.push_back(p.blueX), by.push_back(p.blueY), rx.push_back(p.redX), ry.push_back(p.redY);
        const geometry::ModelFit fit = geometry::FitModel(geometry::ModelKind::Projective, {bx, by, rx, ry});
        ASSERT_TRUE(fit.mapping) << fit.problem;
        // Off the truth over the blue image where the red one shows it: median and 90th percentile.
        std::vector<double> off;
        for (double y = 10; y < 600; y += 20)
            for (double x = 10; x < 800; x += 20) {
                double tx = x, ty = y;
                strong(tx, ty);
                if (tx < 0 || ty < 0 || tx > 800 || ty > 600) continue;
                double u = request.blueFrame.fractionX(x), v = request.blueFrame.fractionY(y);
                ASSERT_TRUE(fit.mapping->map(u, v, 0));
                off.push_back(std::hypot(request.redFrame.pixelX(u) - tx, request.redFrame.pixelY(v) - ty));
            }
        std::sort(off.begin(), off.end());
        EXPECT_LT(off[off.size() / 2], 1.0) << name;
        EXPECT_LT(off[off.size() * 9 / 10], 2.5) << name;
    }
}

TEST_F(SuggestedPairs, ATwinOfARepeatedPatternIsNotOffered) {
    // A header of pins: a band of the image repeats every 28 pixels, and the guide, a few pixels
    // off, reaches one pin beside the right one: where that one's feature is missed in the red
    // image, the match takes the next pin. Its neighbours say where it should be.
    for (int y = 260; y < 340; ++y)
        for (int x = 0; x < 800; ++x)
            request.blue.pixels[std::size_t(y) * 800 + x] = request.blue.pixels[std::size_t(100 + y % 28) * 800 + 400 + x % 28];
    request.red = Warped(request.blue, 800, 600, Inverse(Seen));
    // Three rough pairs: the guide a few pixels off the truth.
    auto rough = [](double& x, double& y) {
        Seen(x, y);
        x += 6, y -= 4;
    };
    request.guide = GuideOnTheMap(rough);
    ASSERT_TRUE(request.guide);
    const matching::Suggestions s = matching::SuggestPairs(request, cancel);
    ASSERT_TRUE(s.failure.empty()) << s.failure;
    int onTheHeader = 0;
    for (const matching::Suggestion& p : s.pairs) {
        const double y = request.blueFrame.pixelY(p.blueY);
        onTheHeader += y >= 265 && y < 335;
    }
    EXPECT_GT(onTheHeader, 0);  // the header's own pins are offered
    EXPECT_LT(offTheMap(s).first, 0.7);  // and no pin for its neighbour
}

TEST(SuggestionSession, KeepsAListOnlyForTheImagesItWasMadeFrom) {
    matching::SuggestionSession session;
    int cleared = 0;
    session.onCleared = [&] { ++cleared; };
    const matching::SuggestionSource a{{"/blue.png", "/red.png"}, {}, {800, 800}, {600, 600}};
    matching::SuggestionSource turned = a;
    turned.width[1] = 600, turned.height[1] = 800;
    // A run (on blank images: it ends at once) made from `a`, ending as given.
    auto run = [&](const matching::Suggestions& found, const matching::SuggestionSource& shown) {
        std::promise<void> done;
        matching::SuggestionRequest request;
        request.blue = request.red = {32, 32, std::vector<unsigned char>(32 * 32, 90)};
        request.blueFrame = request.redFrame = {800, 600};
        EXPECT_TRUE(session.start(request, a, {}, [&](const matching::Suggestions&) { done.set_value(); }));
        done.get_future().wait();
        return session.end(found, shown);
    };
    matching::Suggestions two;
    two.pairs = {{0.1, 0.2, 0.3, 0.4, 1, 0}, {0.5, 0.6, 0.7, 0.8, 1, 0}};
    EXPECT_EQ(run(two, a), matching::SuggestionSession::Ended::Listed);
    EXPECT_EQ(session.list().size(), 2u);
    // Ended on other images, or cancelled: the list before stays.
    EXPECT_EQ(run({}, turned), matching::SuggestionSession::Ended::ImagesChanged);
    matching::Suggestions cancelled;
    cancelled.failure = "cancelled";
    EXPECT_EQ(run(cancelled, a), matching::SuggestionSession::Ended::Cancelled);
    EXPECT_EQ(session.list().size(), 2u);
    // The same images shown: nothing goes; other ones (the red image turned): the list goes, said.
    session.follow([&] { return a; });
    EXPECT_EQ(session.list().size(), 2u);
    EXPECT_EQ(cleared, 0);
    session.follow([&] { return turned; });
    EXPECT_EQ(session.list().size(), 0u);
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(session.idle());
}
