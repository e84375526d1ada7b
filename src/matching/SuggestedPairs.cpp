#include "matching/SuggestedPairs.h"

#include <opencv2/calib3d.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>

#include "matching/FeatureMatches.h"
#include "matching/MatchRefinement.h"

namespace matching {

namespace {

constexpr int FewestFeatures = 8;
constexpr int FewestConsistent = 6;
constexpr float RatioTest = 0.8f;        // best distance below this share of the second best
constexpr double InlierPixels = 2.0;     // the robust transform's reach, working-copy pixels
constexpr int FixedSeed = 20261213;      // the robust estimate's sampling: the same every run
constexpr double UsualErrors = 4;        // how many times the median error a pair may be off

}  // namespace

Suggestions SuggestPairs(const SuggestionRequest& request, const std::atomic<bool>& cancel,
                         const std::function<void(int)>& progress) {
    auto report = [&progress](int percent) {
        if (progress) progress(percent);
    };
    Suggestions out;
    report(0);
    // The two images' features side by side, one on a thread of its own.
    std::future<Features> redFeatures = std::async(std::launch::async, DetectFeatures, std::cref(request.red));
    const Features blue = DetectFeatures(request.blue);
    const Features red = redFeatures.get();
    if (cancel.load()) return out.failure = "cancelled", out;
    report(50);
    out.blueFeatures = static_cast<int>(blue.points.size());
    out.redFeatures = static_cast<int>(red.points.size());
    if (out.blueFeatures < FewestFeatures || out.redFeatures < FewestFeatures) {
        out.failure = "too few features: " + std::to_string(out.blueFeatures) + " in the blue image, " +
                      std::to_string(out.redFeatures) + " in the red one (at least " +
                      std::to_string(FewestFeatures) + " each are needed)";
        return out;
    }
    const CopyScale blueScale(request.blue, request.blueFrame), redScale(request.red, request.redFrame);
    // What to try when the whole images gave nothing consistent.
    const std::string unguided =
        request.guide ? "" : " (with three pairs placed by hand the search is guided, which a repeated pattern needs)";

    // Mutual best matches: anywhere, or near where the guide puts each blue feature.
    std::optional<MatchGuide> guide;
    if (request.guide) {
        guide.emplace();
        guide->reach = request.guideReach;
        for (const cv::KeyPoint& b : blue.points) {
            const cv::Point2d at = blueScale.full(b.pt);
            double x = request.blueFrame.fractionX(at.x), y = request.blueFrame.fractionY(at.y);
            if (request.guide->map(x, y, 0)) guide->predicted.emplace_back(cv::Point2d(x, y));
            else guide->predicted.emplace_back();
        }
        for (const cv::KeyPoint& r : red.points) {
            const cv::Point2d at = redScale.full(r.pt);
            guide->redAt.emplace_back(request.redFrame.fractionX(at.x), request.redFrame.fractionY(at.y));
        }
    }
    const std::vector<FeatureMatch> matches = MutualMatches(blue, red, RatioTest, guide ? &*guide : nullptr);
    std::vector<cv::Point2f> from, to;
    for (const FeatureMatch& m : matches) from.push_back(blue.points[m.blue].pt), to.push_back(red.points[m.red].pt);
    out.matches = static_cast<int>(matches.size());
    if (out.matches < FewestConsistent) {
        out.failure = "no consistent transform: only " + std::to_string(out.matches) +
                      " features match both ways" + unguided;
        return out;
    }
    if (cancel.load()) return out.failure = "cancelled", out;

    // The robust filter, with a fixed seed: the model's own estimate for the affine and
    // projective models; a smooth warp (polynomial, spline) departs from any projective map by a
    // few pixels over the image, so a projective map with a wider reach stands in for it.
    const bool affine = request.model <= geometry::ModelKind::Affine;
    const bool warp = request.model > geometry::ModelKind::Projective;
    cv::UsacParams usac;
    usac.randomGeneratorState = FixedSeed;
    usac.threshold = warp ? 4 * InlierPixels : InlierPixels;
    usac.confidence = 0.999;
    usac.maxIterations = 5000;
    auto estimate = [&](const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b,
                        std::vector<unsigned char>& mask, bool projective) {
        try {
            return projective ? cv::findHomography(a, b, mask, usac) : cv::estimateAffine2D(a, b, mask, usac);
        } catch (const cv::Exception&) {
            return cv::Mat();
        }
    };
    std::vector<unsigned char> inlier;
    const cv::Mat map = estimate(from, to, inlier, !affine);
    if (map.empty()) {
        out.failure = "no consistent transform among the " + std::to_string(out.matches) + " matches" + unguided;
        return out;
    }
    // The matches the widest projective map leaves out, looked at again: when a second such map
    // accounts for a good share of them, no single 2-D transform relates the images (a scene that
    // is not flat, seen from two places), and a set chosen to fit one part of it would mislead.
    // (Matches that only an affine map leaves out are a plane seen at an angle.)
    std::vector<unsigned char> widestInlier = inlier;
    const cv::Mat widest = affine ? estimate(from, to, widestInlier, true) : map;
    cv::Mat h = cv::Mat::eye(3, 3, CV_64F);  // an affine map's 2 x 3 as a 3 x 3 too
    if (!widest.empty()) widest.copyTo(h.rowRange(0, widest.rows));
    std::vector<cv::Point2f> restFrom, restTo;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (!widestInlier[i]) restFrom.push_back(from[i]), restTo.push_back(to[i]);
    constexpr double SecondShare = 0.25;
    if (!widest.empty() && restFrom.size() >= 20 && double(restFrom.size()) >= SecondShare * from.size()) {
        std::vector<unsigned char> second;
        const cv::Mat other = estimate(restFrom, restTo, second, true);
        // Only a transform that puts its pairs well apart from where the first puts them is
        // another: matches just beyond the first's reach (features placed less exactly) are not.
        std::vector<double> apart;
        for (std::size_t i = 0; i < second.size(); ++i) {
            if (!second[i]) continue;
            const cv::Mat q = h * (cv::Mat_<double>(3, 1) << restFrom[i].x, restFrom[i].y, 1);
            apart.push_back(std::hypot(q.at<double>(0) / q.at<double>(2) - restTo[i].x,
                                       q.at<double>(1) / q.at<double>(2) - restTo[i].y));
        }
        std::nth_element(apart.begin(), apart.begin() + apart.size() / 2, apart.end());
        const bool different = !apart.empty() && apart[apart.size() / 2] > 4 * usac.threshold;
        const std::size_t agreeing = apart.size();
        if (!other.empty() && different && agreeing >= 20 && double(agreeing) >= SecondShare * from.size()) {
            out.failure = "the matches split between two transforms (" + std::to_string(agreeing) + " of the " +
                          std::to_string(from.size()) +
                          " follow another than the rest): no single 2-D transform relates the images, as when "
                          "the scene is not flat";
            return out;
        }
    }

    // The kept matches refined.
    std::vector<KeptMatch> inliers;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (inlier[i]) inliers.push_back({blueScale.full(from[i]), redScale.full(to[i]), matches[i].ratio});
    report(70);
    const std::vector<KeptMatch> kept =
        RefineMatches(request, inliers, cancel, [&report](int percent) { report(70 + 29 * percent / 100); });
    if (cancel.load()) return out.failure = "cancelled", out;
    if (static_cast<int>(kept.size()) < FewestConsistent) {
        out.failure = "no consistent transform: " + std::to_string(kept.size()) + " of the " +
                      std::to_string(out.matches) + " matches agree" + unguided;
        return out;
    }

    // The set fitted again by least squares with the model; each pair's distance from that fit is
    // its predicted error. The spline passes through every pair: its error is how far the spline
    // through all the others misses the pair.
    PairColumns refined;
    for (const KeptMatch& k : kept)
        refined.add(request.blueFrame.fractionX(k.blue.x), request.blueFrame.fractionY(k.blue.y),
                    request.redFrame.fractionX(k.red.x), request.redFrame.fractionY(k.red.y));
    const double redEdge = std::max(request.redFrame.width, request.redFrame.height);
    std::vector<double> errors(kept.size(), NAN);
    if (request.model == geometry::ModelKind::ThinPlateSpline) {
        errors = geometry::LeaveOneOut(geometry::ModelKind::ThinPlateSpline, refined.view());
    } else {
        const geometry::ModelFit fit = geometry::FitModel(affine ? geometry::ModelKind::Affine : request.model, refined.view());
        for (std::size_t i = 0; fit.mapping && i < kept.size(); ++i) {
            double u = refined.bx[i], v = refined.by[i];
            if (fit.mapping->map(u, v, 0)) errors[i] = std::hypot(u - refined.rx[i], v - refined.ry[i]);
        }
    }
    // A pair farther than this from the fit of all (red image pixels, and working-copy pixels
    // scaled) is one the refinement took astray, and one far beyond the usual one is doubtful (a
    // patch that slid along an edge, a twin of a repeated pattern): not offered.
    std::vector<double> sorted;
    for (double e : errors)
        if (std::isfinite(e)) sorted.push_back(e * redEdge);
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double usual = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    const bool originals = request.blueOriginal && request.redOriginal;
    const double farthest = std::min(originals ? 2.0 : std::max(2.0, 2 * redScale.x), std::max(UsualErrors * usual, 0.1));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const double error = errors[i] * redEdge;
        if (!(error <= farthest)) continue;
        out.pairs.push_back({refined.bx[i], refined.by[i], refined.rx[i], refined.ry[i], 1.0 - kept[i].ratio, error});
    }

    // Best first: the clearest matches, then the closest to the transform; ties by place, so that
    // the order too is the same every run.
    std::sort(out.pairs.begin(), out.pairs.end(), [](const Suggestion& a, const Suggestion& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.error != b.error) return a.error < b.error;
        return std::tie(a.blueX, a.blueY) < std::tie(b.blueX, b.blueY);
    });
    report(100);
    return out;
}

}  // namespace matching
