#include "matching/SuggestedPairs.h"

#include <opencv2/calib3d.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <optional>

#include "matching/FeatureMatches.h"

namespace matching {

namespace {

constexpr int FewestFeatures = 8;
constexpr int FewestConsistent = 6;
constexpr float RatioTest = 0.8f;        // best distance below this share of the second best
constexpr double InlierPixels = 2.0;     // the robust transform's reach, working-copy pixels
constexpr int FixedSeed = 20261213;      // the robust estimate's sampling: the same every run
constexpr int LocalNeighbours = 12;      // the matches a warp's local map is fitted to
constexpr double UsualErrors = 4;        // how many times the median error a pair may be off

using PixelAffine = std::array<double, 6>;  // full-image pixels, blue to red: a, b, c (x), d, e, f (y)

// Full-image pixels (corner-based) of a working-copy pixel (centre-based), and back.
struct CopyScale {
    double x, y;  // full-image pixels per working-copy pixel
    CopyScale(const GreyImage& copy, const geometry::ImageFrame& frame)
        : x(frame.width / copy.width), y(frame.height / copy.height) {}
    cv::Point2d full(const cv::Point2f& p) const { return {(p.x + 0.5) * x, (p.y + 0.5) * y}; }
};

// The affine map fitted by least squares to matches (full-image pixels), or none where they lie
// on a line.
std::optional<PixelAffine> AffineOf(const std::vector<cv::Point2d>& from, const std::vector<cv::Point2d>& to) {
    cv::Mat a(static_cast<int>(from.size()), 3, CV_64F), bx(a.rows, 1, CV_64F), by(a.rows, 1, CV_64F);
    for (int i = 0; i < a.rows; ++i) {
        a.at<double>(i, 0) = from[i].x, a.at<double>(i, 1) = from[i].y, a.at<double>(i, 2) = 1;
        bx.at<double>(i) = to[i].x, by.at<double>(i) = to[i].y;
    }
    cv::Mat sx, sy;
    if (!cv::solve(a, bx, sx, cv::DECOMP_SVD | cv::DECOMP_NORMAL) || !cv::solve(a, by, sy, cv::DECOMP_SVD | cv::DECOMP_NORMAL))
        return std::nullopt;
    return PixelAffine{sx.at<double>(0), sx.at<double>(1), sx.at<double>(2), sy.at<double>(0), sy.at<double>(1), sy.at<double>(2)};
}

// Pairs in canvas fractions, column by column.
struct Columns {
    std::vector<double> bx, by, rx, ry;
    void add(double blueX, double blueY, double redX, double redY) {
        bx.push_back(blueX), by.push_back(blueY), rx.push_back(redX), ry.push_back(redY);
    }
    geometry::AlignmentPairs view() const { return {bx, by, rx, ry}; }
};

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

    // The kept matches in full-image pixels and canvas fractions.
    std::vector<std::size_t> inliers;
    std::vector<cv::Point2d> blueAt, redAt;  // full-image pixels
    Columns matched;
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!inlier[i]) continue;
        inliers.push_back(i);
        blueAt.push_back(blueScale.full(from[i])), redAt.push_back(redScale.full(to[i]));
        matched.add(request.blueFrame.fractionX(blueAt.back().x), request.blueFrame.fractionY(blueAt.back().y),
                    request.redFrame.fractionX(redAt.back().x), request.redFrame.fractionY(redAt.back().y));
    }
    // Where the refinement looks for each red point, and the map of the patch around it: the
    // model fitted to all the kept matches (which averages out the features' own scatter); for a
    // spline, which bends where it likes, an affine map fitted to the match's nearest neighbours.
    const bool local = request.model == geometry::ModelKind::ThinPlateSpline;
    const geometry::ModelFit predictor =
        local ? geometry::ModelFit{} : geometry::FitModel(affine ? geometry::ModelKind::Affine : request.model, matched.view());
    auto predict = [&](std::size_t k) -> std::optional<PixelAffine> {
        if (!local) {
            if (!predictor.mapping) return std::nullopt;
            return geometry::LocalPixelAffine(*predictor.mapping, 0, request.blueFrame, request.redFrame, blueAt[k].x, blueAt[k].y);
        }
        std::vector<std::pair<double, std::size_t>> byDistance;
        for (std::size_t j = 0; j < blueAt.size(); ++j)
            byDistance.push_back({std::hypot(blueAt[j].x - blueAt[k].x, blueAt[j].y - blueAt[k].y), j});
        const std::size_t count = std::min<std::size_t>(LocalNeighbours, byDistance.size());
        std::partial_sort(byDistance.begin(), byDistance.begin() + count, byDistance.end());
        std::vector<cv::Point2d> near, nearTo;
        for (std::size_t n = 0; n < count; ++n) near.push_back(blueAt[byDistance[n].second]), nearTo.push_back(redAt[byDistance[n].second]);
        return AffineOf(near, nearTo);
    };

    // Each kept match's red point refined by correlation where the images' pixels are.
    const bool originals = request.blueOriginal && request.redOriginal;
    // Readers' pixels per full-image pixel, along each axis (a copy's rounded sizes make them
    // differ by a little, which is pixels on a large image).
    const double bsx = originals ? 1 : 1 / blueScale.x, bsy = originals ? 1 : 1 / blueScale.y;
    const double rsx = originals ? 1 : 1 / redScale.x, rsy = originals ? 1 : 1 / redScale.y;
    auto reader = [](const GreyImage& image) -> GreyReader {
        return [&image](int left, int top, int width, int height, float* out) {
            for (int j = 0; j < height; ++j)
                for (int i = 0; i < width; ++i) {
                    const int x = left + i, y = top + j;
                    *out++ = x < 0 || y < 0 || x >= image.width || y >= image.height
                                 ? 128.f
                                 : image.pixels[std::size_t(y) * image.width + x];
                }
        };
    };
    const GreyReader bluePixels = originals ? request.blueOriginal : reader(request.blue);
    const GreyReader redPixels = originals ? request.redOriginal : reader(request.red);
    struct Kept {
        double bx, by, rx, ry;  // full-image pixels
        float ratio;
    };
    // A peak farther than this from the prediction, in working-copy pixels, is another spot than
    // the feature matched; a spline's local prediction is looser.
    const double straying = local ? 3.0 : 1.5;
    auto refine = [&](std::size_t k) -> std::optional<Kept> {
        const std::optional<PixelAffine> m = predict(k);
        if (!m) return std::nullopt;
        const double x = blueAt[k].x, y = blueAt[k].y;
        SnapRequest snap;
        snap.placed = bluePixels, snap.partner = redPixels;
        snap.pointX = x * bsx, snap.pointY = y * bsy;
        snap.partnerX = ((*m)[0] * x + (*m)[1] * y + (*m)[2]) * rsx;
        snap.partnerY = ((*m)[3] * x + (*m)[4] * y + (*m)[5]) * rsy;
        // The map between the readers' pixels.
        const double a = (*m)[0] * rsx / bsx, b = (*m)[1] * rsx / bsy, c = (*m)[3] * rsy / bsx, d = (*m)[4] * rsy / bsy;
        snap.placedToPartner = {a, b, snap.partnerX - a * snap.pointX - b * snap.pointY,
                                c, d, snap.partnerY - c * snap.pointX - d * snap.pointY};
        // The patch covers what a working-copy patch covers, as far as 32 pixels each way: on a
        // large image a small patch sees a stretch of one edge and slides along it.
        const double scale = std::max(redScale.x * rsx, redScale.y * rsy);  // readers' pixels per working-copy pixel
        snap.patchRadius = std::clamp(static_cast<int>(std::lround(12 * scale)), 12, 32);
        snap.searchRadius = static_cast<int>(std::ceil(straying * 4 / 3 * scale)) + 2;
        snap.maxSearchRadius = 2 * snap.searchRadius;
        const SnapResult snapped = SnapPartner(snap);
        if (!snapped.moved) return std::nullopt;  // not matched to a fraction of a pixel: not offered
        if (std::hypot((snapped.x - snap.partnerX) / (redScale.x * rsx), (snapped.y - snap.partnerY) / (redScale.y * rsy)) > straying)
            return std::nullopt;
        return Kept{x, y, snapped.x / rsx, snapped.y / rsy, matches[inliers[k]].ratio};
    };
    report(70);
    // Half of them on a second thread.
    auto refineRange = [&](std::size_t begin, std::size_t end, bool reports) {
        std::vector<Kept> part;
        for (std::size_t k = begin; k < end && !cancel.load(); ++k) {
            if (reports && k % 32 == 0) report(70 + static_cast<int>(29 * (k - begin) / std::max<std::size_t>(1, end - begin)));
            if (const std::optional<Kept> done = refine(k)) part.push_back(*done);
        }
        return part;
    };
    const std::size_t half = inliers.size() / 2;
    std::future<std::vector<Kept>> second = std::async(std::launch::async, refineRange, half, inliers.size(), false);
    std::vector<Kept> kept = refineRange(0, half, true);
    const std::vector<Kept> rest = second.get();
    kept.insert(kept.end(), rest.begin(), rest.end());
    if (cancel.load()) return out.failure = "cancelled", out;
    if (static_cast<int>(kept.size()) < FewestConsistent) {
        out.failure = "no consistent transform: " + std::to_string(kept.size()) + " of the " +
                      std::to_string(out.matches) + " matches agree" + unguided;
        return out;
    }

    // The set fitted again by least squares with the model; each pair's distance from that fit is
    // its predicted error. The spline passes through every pair: its error is how far the spline
    // through all the others misses the pair.
    Columns refined;
    for (const Kept& k : kept)
        refined.add(request.blueFrame.fractionX(k.bx), request.blueFrame.fractionY(k.by),
                    request.redFrame.fractionX(k.rx), request.redFrame.fractionY(k.ry));
    const double redEdge = std::max(request.redFrame.width, request.redFrame.height);
    std::vector<double> errors(kept.size(), NAN);
    if (local) {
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
