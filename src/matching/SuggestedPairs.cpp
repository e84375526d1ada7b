#include "matching/SuggestedPairs.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>

#include "matching/ConsistentMatches.h"
#include "matching/FeatureMatches.h"
#include "matching/MatchRefinement.h"

namespace matching {

namespace {

constexpr int FewestFeatures = 8;
constexpr int FewestConsistent = 6;
constexpr float RatioTest = 0.8f;        // best distance below this share of the second best
constexpr double InlierPixels = 2.0;     // how far a match may lie from the maps that agree with
                                         // it, working-copy pixels
constexpr double UsualErrors = 4;        // how many times the median local error a pair may be off
constexpr double CoveredShare = 0.5;     // of the overlap, below which the pairs' spread is said
constexpr double FarFromModel = 2.0;     // red image pixels from the chosen model's fit: said
constexpr double FarShare = 0.1;         // when more than this share of the pairs lie so far

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

struct BothFeatures {
    Features blue, red;
};

// The two images' features side by side, one on a thread of its own.
BothFeatures DetectBoth(const GreyImage& blue, const GreyImage& red) {
    std::future<Features> redFeatures = std::async(std::launch::async, DetectFeatures, std::cref(red));
    BothFeatures both;
    both.blue = DetectFeatures(blue);
    both.red = redFeatures.get();
    return both;
}

// Mutual best matches: anywhere, or near where the request's guide puts each blue feature.
std::vector<FeatureMatch> MatchBoth(const SuggestionRequest& request, const BothFeatures& f, MatchCounts* counts) {
    const CopyScale blueScale(request.blue, request.blueFrame), redScale(request.red, request.redFrame);
    std::optional<MatchGuide> guide;
    if (request.guide) {
        guide.emplace();
        guide->reach = request.guideReach;
        for (const cv::KeyPoint& b : f.blue.points) {
            const cv::Point2d at = blueScale.full(b.pt);
            double x = request.blueFrame.fractionX(at.x), y = request.blueFrame.fractionY(at.y);
            if (request.guide->map(x, y, 0)) guide->predicted.emplace_back(cv::Point2d(x, y));
            else guide->predicted.emplace_back();
        }
        for (const cv::KeyPoint& r : f.red.points) {
            const cv::Point2d at = redScale.full(r.pt);
            guide->redAt.emplace_back(request.redFrame.fractionX(at.x), request.redFrame.fractionY(at.y));
        }
    }
    return MutualMatches(f.blue, f.red, RatioTest, guide ? &*guide : nullptr, counts);
}

// Whether the red image mirrored matches the blue one: tried only once nothing else matched.
bool LooksMirrored(const GreyImage& red, const Features& blue) {
    GreyImage mirrored = red;
    for (int y = 0; y < red.height; ++y)
        std::reverse(mirrored.pixels.begin() + std::ptrdiff_t(y) * red.width,
                     mirrored.pixels.begin() + std::ptrdiff_t(y + 1) * red.width);
    const Features features = DetectFeatures(mirrored);
    const std::vector<FeatureMatch> matches = MutualMatches(blue, features, RatioTest);
    std::vector<cv::Point2f> from, to;
    for (const FeatureMatch& m : matches) from.push_back(blue.points[m.blue].pt), to.push_back(features.points[m.red].pt);
    return FindConsistent(from, to, InlierPixels).kept() >= 4 * FewestConsistent;
}

// What to try when nothing consistent was found: three pairs by hand for a repeated pattern
// (many features with several equally good partners), mirroring for a mirrored copy.
std::string WayOut(const SuggestionRequest& request, const BothFeatures& f, const MatchCounts& counts,
                   std::size_t matches) {
    if (request.guide) return "";
    if (LooksMirrored(request.red, f.blue))
        return " (the red image matches the blue one mirrored: mirror it, Image › Adj Red › Mirror Hor, and try again)";
    if (counts.ambiguous >= std::max<std::size_t>(30, 2 * matches))
        return " (" + Count(counts.ambiguous, "feature has", "features have") +
               " several equally close partners, as on a repeated pattern: three pairs placed by hand guide the search "
               "to the right one)";
    return "";
}

// Each kept pair's distance (full-image pixels of the red image) from where the maps that may
// describe it put it: its neighbours' local affine map (a warp) or the projective map of them all
// (a plane, where a local affine map of sparse neighbours bends away by pixels); the nearer
// counts. A twin of a repeated pattern, or a patch that slid along an edge, lies far from both,
// beyond the usual. Dropped in two passes, so that a twin does not spoil its neighbours' figure.
std::vector<double> ConsistencyErrors(const SuggestionRequest& request, const std::vector<KeptMatch>& kept) {
    std::vector<cv::Point2d> blue, red;
    PairColumns all;
    for (const KeptMatch& k : kept) {
        blue.push_back(k.blue), red.push_back(k.red);
        all.add(request.blueFrame.fractionX(k.blue.x), request.blueFrame.fractionY(k.blue.y),
                request.redFrame.fractionX(k.red.x), request.redFrame.fractionY(k.red.y));
    }
    std::vector<double> errors = LocalErrors(blue, red);
    const geometry::ModelFit plane = geometry::FitModel(geometry::ModelKind::Projective, all.view());
    const double redEdge = std::max(request.redFrame.width, request.redFrame.height);
    for (std::size_t i = 0; plane.mapping && i < kept.size(); ++i) {
        double u = all.bx[i], v = all.by[i];
        if (!plane.mapping->map(u, v, 0)) continue;
        const double off = std::hypot(u - all.rx[i], v - all.ry[i]) * redEdge;
        if (!(errors[i] <= off)) errors[i] = off;
    }
    return errors;
}

std::vector<KeptMatch> DropInconsistent(const SuggestionRequest& request, std::vector<KeptMatch> kept, double farthest) {
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<double> errors = ConsistencyErrors(request, kept);
        std::vector<double> sorted;
        for (double e : errors)
            if (std::isfinite(e)) sorted.push_back(e);
        if (sorted.empty()) return {};
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double limit = std::min(farthest, std::max(UsualErrors * sorted[sorted.size() / 2], 0.1));
        std::vector<KeptMatch> next;
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (errors[i] <= limit) next.push_back(kept[i]);
        if (next.size() == kept.size()) break;
        kept = std::move(next);
    }
    return kept;
}

// Each pair's distance (canvas fractions) from the least-squares fit of them all with `model`;
// the spline passes through every pair: its error is how far the spline through all the others
// misses the pair.
std::vector<double> ErrorsUnder(geometry::ModelKind model, const PairColumns& pairs) {
    std::vector<double> errors(pairs.bx.size(), NAN);
    if (model == geometry::ModelKind::ThinPlateSpline) {
        if (static_cast<int>(pairs.bx.size()) <= geometry::MostSplinePairs)
            return geometry::LeaveOneOut(geometry::ModelKind::ThinPlateSpline, pairs.view());
        model = geometry::ModelKind::Polynomial3;  // a spline of so many is refused: its nearest kin
    }
    const geometry::ModelFit fit = geometry::FitModel(model, pairs.view());
    for (std::size_t i = 0; fit.mapping && i < errors.size(); ++i) {
        double u = pairs.bx[i], v = pairs.by[i];
        if (fit.mapping->map(u, v, 0)) errors[i] = std::hypot(u - pairs.rx[i], v - pairs.ry[i]);
    }
    return errors;
}

// How much of the blue image that the red one also shows the pairs' hull covers (0..1), the
// overlap taken through the projective fit of the pairs.
double CoveredShareOfOverlap(const SuggestionRequest& request, const PairColumns& pairs) {
    const geometry::ModelFit fit = geometry::FitModel(geometry::ModelKind::Projective, pairs.view());
    if (!fit.mapping) return 1;
    constexpr int Steps = 48;
    int overlap = 0;
    for (int j = 0; j < Steps; ++j)
        for (int i = 0; i < Steps; ++i) {
            double u = request.blueFrame.fractionX((i + 0.5) * request.blueFrame.width / Steps);
            double v = request.blueFrame.fractionY((j + 0.5) * request.blueFrame.height / Steps);
            if (!fit.mapping->map(u, v, 0)) continue;
            const double x = request.redFrame.pixelX(u), y = request.redFrame.pixelY(v);
            overlap += x >= 0 && y >= 0 && x <= request.redFrame.width && y <= request.redFrame.height;
        }
    if (overlap == 0) return 1;
    std::vector<cv::Point2f> points, hull;
    for (std::size_t i = 0; i < pairs.bx.size(); ++i)
        points.emplace_back(float(request.blueFrame.pixelX(pairs.bx[i])), float(request.blueFrame.pixelY(pairs.by[i])));
    cv::convexHull(points, hull);
    const double cell = request.blueFrame.width * request.blueFrame.height / (Steps * Steps);
    return std::min(1.0, cv::contourArea(hull) / (overlap * cell));
}

// What the user should know of the pairs found: that they cover only part of the overlap, or that
// the chosen model leaves many of them far from its fit.
std::string NoteOn(const SuggestionRequest& request, const PairColumns& pairs, const std::vector<double>& errorsPixels) {
    std::string note;
    const double covered = CoveredShareOfOverlap(request, pairs);
    if (covered < CoveredShare)
        note = "they cover " + std::to_string(int(std::lround(100 * covered))) +
               " % of where the images overlap: a map fitted to them may be wrong away from them";
    const std::size_t far = static_cast<std::size_t>(
        std::count_if(errorsPixels.begin(), errorsPixels.end(), [](double e) { return !(e <= FarFromModel); }));
    if (double(far) > FarShare * errorsPixels.size()) {
        if (!note.empty()) note += "; ";
        note += "the chosen model leaves " + Count(far, "of them", "of them") + " over " +
                std::to_string(int(FarFromModel)) + " px from its fit: another model fits them better (the pairs "
                "window compares the models once they are accepted)";
    }
    return note;
}

}  // namespace

Suggestions SuggestPairs(const SuggestionRequest& request, const std::atomic<bool>& cancel,
                         const std::function<void(int)>& progress) {
    auto report = [&progress](int percent) {
        if (progress) progress(percent);
    };
    Suggestions out;
    report(0);
    const BothFeatures features = DetectBoth(request.blue, request.red);
    if (cancel.load()) return out.failure = "cancelled", out;
    report(50);
    out.blueFeatures = static_cast<int>(features.blue.points.size());
    out.redFeatures = static_cast<int>(features.red.points.size());
    if (out.blueFeatures < FewestFeatures || out.redFeatures < FewestFeatures) {
        out.failure = "too few features: " + std::to_string(out.blueFeatures) + " in the blue image, " +
                      std::to_string(out.redFeatures) + " in the red one (at least " +
                      std::to_string(FewestFeatures) + " each are needed)";
        return out;
    }
    const CopyScale blueScale(request.blue, request.blueFrame), redScale(request.red, request.redFrame);

    MatchCounts counts;
    const std::vector<FeatureMatch> matches = MatchBoth(request, features, &counts);
    std::vector<cv::Point2f> from, to;
    for (const FeatureMatch& m : matches)
        from.push_back(features.blue.points[m.blue].pt), to.push_back(features.red.points[m.red].pt);
    out.matches = static_cast<int>(matches.size());
    if (out.matches < FewestConsistent) {
        out.failure = "no consistent transform: only " + std::to_string(out.matches) + " features match both ways" +
                      WayOut(request, features, counts, matches.size());
        return out;
    }
    if (cancel.load()) return out.failure = "cancelled", out;

    // The correspondences, whatever model is fitted to them later: a projective map's, grown by
    // local maps where the images warp; refused when the rest follow another transform.
    const ConsistentMatches consistent = FindConsistent(from, to, InlierPixels);
    if (consistent.secondTransform > 0) {
        out.failure = "the matches split between two transforms (" + std::to_string(consistent.secondTransform) +
                      " of the " + std::to_string(from.size()) +
                      " follow another than the rest): no single 2-D transform relates the images, as when "
                      "the scene is not flat";
        return out;
    }
    if (consistent.kept() < std::size_t(FewestConsistent)) {
        out.failure = "no consistent transform among the " + std::to_string(out.matches) + " matches" +
                      WayOut(request, features, counts, matches.size());
        return out;
    }

    std::vector<KeptMatch> agreeing;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (consistent.of[i] != Agreement::None)
            agreeing.push_back({blueScale.full(from[i]), redScale.full(to[i]), matches[i].ratio,
                                consistent.of[i] == Agreement::Local});
    report(70);
    // On the original pixels once they are read; on the working copies when they cannot be.
    const bool originals = request.blueOriginal && request.redOriginal &&
                           (!request.originalsRead || request.originalsRead());
    if (cancel.load()) return out.failure = "cancelled", out;
    std::vector<KeptMatch> kept = RefineMatches(request, originals, agreeing, cancel,
                                                [&report](int percent) { report(70 + 29 * percent / 100); });
    if (cancel.load()) return out.failure = "cancelled", out;
    // A pair farther than this from its neighbours' map (red image pixels, and working-copy
    // pixels scaled) is one the refinement took astray, and one far beyond the usual one is
    // doubtful: not offered.
    kept = DropInconsistent(request, std::move(kept), originals ? 2.0 : std::max(2.0, 2 * redScale.x));
    if (static_cast<int>(kept.size()) < FewestConsistent) {
        out.failure = "no consistent transform: " + std::to_string(kept.size()) + " of the " +
                      std::to_string(out.matches) + " matches agree after refinement" +
                      WayOut(request, features, counts, matches.size());
        return out;
    }

    // Each pair's predicted error: its distance from the chosen model's fit of them all.
    PairColumns refined;
    for (const KeptMatch& k : kept)
        refined.add(request.blueFrame.fractionX(k.blue.x), request.blueFrame.fractionY(k.blue.y),
                    request.redFrame.fractionX(k.red.x), request.redFrame.fractionY(k.red.y));
    const double redEdge = std::max(request.redFrame.width, request.redFrame.height);
    std::vector<double> errors = ErrorsUnder(request.model, refined);
    for (double& e : errors) e *= redEdge;
    for (std::size_t i = 0; i < kept.size(); ++i)
        out.pairs.push_back({refined.bx[i], refined.by[i], refined.rx[i], refined.ry[i], 1.0 - kept[i].ratio, errors[i]});
    out.note = NoteOn(request, refined, errors);

    // Best first: the clearest matches, then the closest to the transform; ties by place, so that
    // the order too is the same every run.
    std::sort(out.pairs.begin(), out.pairs.end(), [](const Suggestion& a, const Suggestion& b) {
        if (a.score != b.score) return a.score > b.score;
        // An error not worked out (NaN) after every figure.
        const double ea = std::isnan(a.error) ? INFINITY : a.error, eb = std::isnan(b.error) ? INFINITY : b.error;
        if (ea != eb) return ea < eb;
        return std::tie(a.blueX, a.blueY) < std::tie(b.blueX, b.blueY);
    });
    report(100);
    return out;
}

}  // namespace matching
