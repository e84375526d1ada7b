#include "matching/SuggestedPairs.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <optional>

namespace matching {

namespace {

constexpr int FewestFeatures = 8;
constexpr std::size_t EnoughFeatures = 300;
constexpr int FewestConsistent = 6;
constexpr double RatioTest = 0.8;        // best distance below this share of the second best
constexpr double InlierPixels = 2.0;     // the robust transform's reach, working-copy pixels
constexpr int FixedSeed = 20261213;      // the robust estimate's sampling: the same every run

cv::Mat View(const GreyImage& image) {
    return cv::Mat(image.height, image.width, CV_8UC1, const_cast<unsigned char*>(image.pixels.data()));
}

struct Features {
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
};

Features Detect(const GreyImage& image) {
    Features f;
    if (image.width < 16 || image.height < 16) return f;
    // AKAZE: its scale space and binary descriptors are the same on every run and machine. Soft
    // images (a smooth photograph, a scan) give few features at its usual threshold: looked for
    // again at a tenth of it.
    for (float threshold : {0.001f, 0.0001f}) {
        cv::Ptr<cv::AKAZE> akaze = cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, threshold);
        akaze->detectAndCompute(View(image), cv::noArray(), f.points, f.descriptors);
        if (f.points.size() >= EnoughFeatures) break;
    }
    return f;
}

// Working-copy pixel (corner-based) to canvas fractions of a full image placed by `frame`.
cv::Point2d ToFraction(const cv::Point2f& p, const GreyImage& copy, const geometry::ImageFrame& frame) {
    const double sx = frame.width / copy.width, sy = frame.height / copy.height;
    return {frame.fractionX((p.x + 0.5) * sx), frame.fractionY((p.y + 0.5) * sy)};
}

}  // namespace

Suggestions SuggestPairs(const SuggestionRequest& request, const std::atomic<bool>& cancel,
                         const std::function<void(int)>& progress) {
    auto report = [&progress](int percent) {
        if (progress) progress(percent);
    };
    Suggestions out;
    report(0);
    // The two images' features side by side, one on a thread of its own.
    std::future<Features> redFeatures = std::async(std::launch::async, Detect, std::cref(request.red));
    const Features blue = Detect(request.blue);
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

    // Where each blue feature may find its partner: anywhere, or near the guide's prediction.
    auto allowed = [&](const cv::KeyPoint& b, const cv::KeyPoint& r) {
        if (!request.guide) return true;
        const cv::Point2d from = ToFraction(b.pt, request.blue, request.blueFrame);
        double x = from.x, y = from.y;
        if (!request.guide->map(x, y, 0)) return false;
        const cv::Point2d to = ToFraction(r.pt, request.red, request.redFrame);
        return std::hypot(to.x - x, to.y - y) <= request.guideReach;
    };

    // Mutual best matches passing the ratio test, by brute force (exact, so the same each run).
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    auto bestTwo = [&](const cv::Mat& query, const cv::Mat& train, const std::vector<cv::KeyPoint>& queryPoints,
                       const std::vector<cv::KeyPoint>& trainPoints, bool blueFirst) {
        std::vector<std::vector<cv::DMatch>> found;
        matcher.knnMatch(query, train, found, request.guide ? 8 : 2);
        std::vector<std::pair<int, float>> best(query.rows, {-1, 0.f});  // partner and ratio
        for (const auto& candidates : found) {
            std::vector<cv::DMatch> kept;
            for (const cv::DMatch& m : candidates) {
                const cv::KeyPoint& b = blueFirst ? queryPoints[m.queryIdx] : trainPoints[m.trainIdx];
                const cv::KeyPoint& r = blueFirst ? trainPoints[m.trainIdx] : queryPoints[m.queryIdx];
                if (allowed(b, r)) kept.push_back(m);
                if (kept.size() == 2) break;
            }
            if (kept.empty()) continue;
            const float ratio = kept.size() > 1 && kept[1].distance > 0 ? kept[0].distance / kept[1].distance : 0.f;
            if (ratio < RatioTest) best[kept[0].queryIdx] = {kept[0].trainIdx, ratio};
        }
        return best;
    };
    const auto blueToRed = bestTwo(blue.descriptors, red.descriptors, blue.points, red.points, true);
    if (cancel.load()) return out.failure = "cancelled", out;
    const auto redToBlue = bestTwo(red.descriptors, blue.descriptors, red.points, blue.points, false);
    std::vector<cv::Point2f> from, to;
    std::vector<float> ratios;
    for (std::size_t b = 0; b < blueToRed.size(); ++b) {
        const int r = blueToRed[b].first;
        if (r < 0 || redToBlue[r].first != static_cast<int>(b)) continue;
        from.push_back(blue.points[b].pt);
        to.push_back(red.points[r].pt);
        ratios.push_back(std::max(blueToRed[b].second, redToBlue[r].second));
    }
    out.matches = static_cast<int>(from.size());
    if (out.matches < FewestConsistent) {
        out.failure = "no consistent transform: only " + std::to_string(out.matches) +
                      " features match both ways";
        return out;
    }
    if (cancel.load()) return out.failure = "cancelled", out;

    // The robust filter, with a fixed seed.
    // The robust estimate is the model's own for the affine and projective models; a smooth warp
    // (polynomial, spline) departs from any projective map by a few pixels over the image, so a
    // projective map with a wider reach stands in for it, and the least-squares refit below is
    // the model's own.
    const bool affine = request.model <= geometry::ModelKind::Affine;
    const bool warp = request.model > geometry::ModelKind::Projective;
    cv::UsacParams usac;
    usac.randomGeneratorState = FixedSeed;
    usac.threshold = warp ? 4 * InlierPixels : InlierPixels;
    usac.confidence = 0.999;
    usac.maxIterations = 5000;
    auto estimate = [&](const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b,
                        std::vector<unsigned char>& mask) {
        try {
            return affine ? cv::estimateAffine2D(a, b, mask, usac) : cv::findHomography(a, b, mask, usac);
        } catch (const cv::Exception&) {
            return cv::Mat();
        }
    };
    std::vector<unsigned char> inlier;
    const cv::Mat map = estimate(from, to, inlier);
    if (map.empty()) {
        out.failure = "no consistent transform among the " + std::to_string(out.matches) + " matches";
        return out;
    }
    cv::Mat h = cv::Mat::eye(3, 3, CV_64F);  // the affine map's 2 x 3 as a 3 x 3 too
    map.copyTo(h.rowRange(0, map.rows));
    // The matches the transform leaves out, looked at again: when a second transform accounts for
    // a good share of them, no single 2-D transform relates the images (a scene that is not flat,
    // seen from two places), and a set chosen to fit one part of it would mislead.
    std::vector<cv::Point2f> restFrom, restTo;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (!inlier[i]) restFrom.push_back(from[i]), restTo.push_back(to[i]);
    constexpr double SecondShare = 0.25;
    if (restFrom.size() >= 20 && double(restFrom.size()) >= SecondShare * from.size()) {
        std::vector<unsigned char> second;
        const cv::Mat other = estimate(restFrom, restTo, second);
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
    // Each kept pair's red point refined by correlation where the images' pixels are, through the
    // robust map's local affine part (working-copy pixels scaled to the readers' pixels).
    const bool originals = request.blueOriginal && request.redOriginal;
    // Readers' pixels per working-copy pixel, along each axis (a copy's rounded sizes make them
    // differ by a little, which is pixels on a large image).
    const double bsx = originals ? request.blueFrame.width / request.blue.width : 1;
    const double bsy = originals ? request.blueFrame.height / request.blue.height : 1;
    const double rsx = originals ? request.redFrame.width / request.red.width : 1;
    const double rsy = originals ? request.redFrame.height / request.red.height : 1;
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
    auto apply = [&h](double x, double y, double& u, double& v) {
        const double w = h.at<double>(2, 0) * x + h.at<double>(2, 1) * y + h.at<double>(2, 2);
        if (!(std::abs(w) > 1e-12)) return false;
        u = (h.at<double>(0, 0) * x + h.at<double>(0, 1) * y + h.at<double>(0, 2)) / w;
        v = (h.at<double>(1, 0) * x + h.at<double>(1, 1) * y + h.at<double>(1, 2)) / w;
        return true;
    };
    struct Kept {
        double bx, by, rx, ry;  // readers' pixels
        float ratio;
        bool refined;
    };
    // Each inlier refined from where the robust map puts it (which averages out the features'
    // own scatter), searched within two working-copy pixels of it; half of them on a second thread.
    auto refine = [&](std::size_t i) -> std::optional<Kept> {
        // The robust map and its derivative at the blue point, in working-copy pixels (the
        // features' own: centres at whole numbers), then corner-based and scaled.
        double u, v, ux, vx, uy, vy;
        if (!apply(from[i].x, from[i].y, u, v) || !apply(from[i].x + 1, from[i].y, ux, vx) ||
            !apply(from[i].x, from[i].y + 1, uy, vy))
            return std::nullopt;
        const double x = from[i].x + 0.5, y = from[i].y + 0.5;
        ux += 0.5, vx += 0.5, uy += 0.5, vy += 0.5, u += 0.5, v += 0.5;
        SnapRequest snap;
        snap.placed = bluePixels, snap.partner = redPixels;
        snap.pointX = x * bsx, snap.pointY = y * bsy;
        snap.partnerX = u * rsx, snap.partnerY = v * rsy;
        const double a = (ux - u) * rsx / bsx, b = (uy - u) * rsx / bsy, c = (vx - v) * rsy / bsx,
                     d = (vy - v) * rsy / bsy;
        snap.placedToPartner = {a, b, snap.partnerX - a * snap.pointX - b * snap.pointY,
                                c, d, snap.partnerY - c * snap.pointX - d * snap.pointY};
        // The patch covers what a working-copy patch covers, as far as 32 pixels each way: on a
        // large image a small patch sees a stretch of one edge and slides along it.
        const double scale = std::max(rsx, rsy);
        snap.patchRadius = std::clamp(static_cast<int>(std::lround(12 * scale)), 12, 32);
        snap.searchRadius = static_cast<int>(std::ceil(2 * scale)) + 2;
        snap.maxSearchRadius = 2 * snap.searchRadius;
        const SnapResult snapped = SnapPartner(snap);
        if (!snapped.moved) return std::nullopt;  // not matched to a fraction of a pixel: not offered
        // A peak more than a working-copy pixel and a half from the robust map's place is another
        // spot than the feature matched.
        if (std::hypot((snapped.x - snap.partnerX) / rsx, (snapped.y - snap.partnerY) / rsy) > 1.5) return std::nullopt;
        return Kept{snap.pointX, snap.pointY, snapped.x, snapped.y, ratios[i], true};
    };
    std::vector<std::size_t> inliers;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (inlier[i]) inliers.push_back(i);
    report(70);
    auto refineRange = [&](std::size_t begin, std::size_t end, bool reports) {
        std::vector<Kept> part;
        for (std::size_t k = begin; k < end && !cancel.load(); ++k) {
            if (reports && k % 32 == 0) report(70 + static_cast<int>(29 * (k - begin) / std::max<std::size_t>(1, end - begin)));
            if (const std::optional<Kept> done = refine(inliers[k])) part.push_back(*done);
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
                      std::to_string(out.matches) + " matches agree";
        return out;
    }
    // The set fitted again by least squares with the model (the spline, which passes through
    // every pair, checked by a third-order polynomial); each pair's
    // distance from that fit is its predicted error.
    std::vector<double> bx, by, rx, ry;
    // Readers' pixels to canvas fractions of the full images.
    auto blueFraction = [&](double x, double y) {
        const double sx = originals ? 1 : request.blueFrame.width / request.blue.width;
        const double sy = originals ? 1 : request.blueFrame.height / request.blue.height;
        return cv::Point2d(request.blueFrame.fractionX(x * sx), request.blueFrame.fractionY(y * sy));
    };
    auto redFraction = [&](double x, double y) {
        const double sx = originals ? 1 : request.redFrame.width / request.red.width;
        const double sy = originals ? 1 : request.redFrame.height / request.red.height;
        return cv::Point2d(request.redFrame.fractionX(x * sx), request.redFrame.fractionY(y * sy));
    };
    for (const Kept& k : kept) {
        const cv::Point2d b = blueFraction(k.bx, k.by), r = redFraction(k.rx, k.ry);
        bx.push_back(b.x), by.push_back(b.y), rx.push_back(r.x), ry.push_back(r.y);
    }
    const geometry::ModelKind check = affine ? geometry::ModelKind::Affine
                                      : request.model == geometry::ModelKind::ThinPlateSpline ? geometry::ModelKind::Polynomial3
                                      : warp ? request.model
                                             : geometry::ModelKind::Projective;
    const geometry::ModelFit fit = geometry::FitModel(check, {bx, by, rx, ry});
    const double redEdge = std::max(request.redFrame.width, request.redFrame.height);
    // A pair farther than this from the fit of all (red image pixels, and working-copy pixels
    // scaled) is one the refinement took astray: not offered.
    const double farthest = originals ? 2.0 : std::max(2.0, 2 * request.redFrame.width / request.red.width);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        double u = bx[i], v = by[i];
        if (!fit.mapping || !fit.mapping->map(u, v, 0)) continue;
        const double error = std::hypot(u - rx[i], v - ry[i]) * redEdge;
        if (error > farthest) continue;
        out.pairs.push_back({bx[i], by[i], rx[i], ry[i], 1.0 - kept[i].ratio, error, kept[i].refined});
    }

    // Best first: the clearest matches, then the closest to the transform; ties by place, so that
    // the order too is the same every run.
    std::sort(out.pairs.begin(), out.pairs.end(), [](const Suggestion& a, const Suggestion& b) {
        if (a.refined != b.refined) return a.refined;
        if (a.score != b.score) return a.score > b.score;
        if (a.error != b.error) return a.error < b.error;
        return std::tie(a.blueX, a.blueY) < std::tie(b.blueX, b.blueY);
    });
    report(100);
    return out;
}

}  // namespace matching
