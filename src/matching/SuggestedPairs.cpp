#include "matching/SuggestedPairs.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace matching {

namespace {

constexpr int FewestFeatures = 8;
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
    // AKAZE: its scale space and binary descriptors are the same on every run and machine.
    cv::Ptr<cv::AKAZE> akaze = cv::AKAZE::create();
    akaze->detectAndCompute(View(image), cv::noArray(), f.points, f.descriptors);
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
    const Features blue = Detect(request.blue);
    if (cancel.load()) return out.failure = "cancelled", out;
    report(25);
    const Features red = Detect(request.red);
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
    const bool affine = request.model <= geometry::ModelKind::Affine;
    cv::UsacParams usac;
    usac.randomGeneratorState = FixedSeed;
    usac.threshold = InlierPixels;
    usac.confidence = 0.999;
    usac.maxIterations = 5000;
    std::vector<unsigned char> inlier;
    cv::Mat map;
    try {
        map = affine ? cv::estimateAffine2D(from, to, inlier, usac) : cv::findHomography(from, to, inlier, usac);
    } catch (const cv::Exception&) {
        map = cv::Mat();
    }
    if (map.empty()) {
        out.failure = "no consistent transform among the " + std::to_string(out.matches) + " matches";
        return out;
    }
    cv::Mat h = cv::Mat::eye(3, 3, CV_64F);
    map.rowRange(0, map.rows).copyTo(h.rowRange(0, map.rows));
    // Each kept pair's red point refined by correlation where the images' pixels are, through the
    // robust map's local affine part (working-copy pixels scaled to the readers' pixels).
    const bool originals = request.blueOriginal && request.redOriginal;
    const double bs = originals ? request.blueFrame.width / request.blue.width : 1;
    const double rs = originals ? request.redFrame.width / request.red.width : 1;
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
    std::vector<Kept> kept;
    report(70);
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!inlier[i]) continue;
        if (cancel.load()) return out.failure = "cancelled", out;
        if (i % 64 == 0) report(70 + static_cast<int>(29 * i / from.size()));
        // The robust map's derivative at the blue point, in working-copy pixels, then scaled.
        const double x = from[i].x + 0.5, y = from[i].y + 0.5;
        double u, v, ux, vx, uy, vy;
        if (!apply(x, y, u, v) || !apply(x + 1, y, ux, vx) || !apply(x, y + 1, uy, vy)) continue;
        SnapRequest snap;
        snap.placed = bluePixels, snap.partner = redPixels;
        snap.pointX = x * bs, snap.pointY = y * bs;
        snap.partnerX = (to[i].x + 0.5) * rs, snap.partnerY = (to[i].y + 0.5) * rs;
        const double a = (ux - u) * rs / bs, b = (uy - u) * rs / bs, c = (vx - v) * rs / bs, d = (vy - v) * rs / bs;
        snap.placedToPartner = {a, b, snap.partnerX - a * snap.pointX - b * snap.pointY,
                                c, d, snap.partnerY - c * snap.pointX - d * snap.pointY};
        snap.searchRadius = 4, snap.maxSearchRadius = 8;
        const SnapResult snapped = SnapPartner(snap);
        kept.push_back({snap.pointX, snap.pointY, snapped.moved ? snapped.x : snap.partnerX,
                        snapped.moved ? snapped.y : snap.partnerY, ratios[i], snapped.moved});
    }
    if (static_cast<int>(kept.size()) < FewestConsistent) {
        out.failure = "no consistent transform: " + std::to_string(kept.size()) + " of the " +
                      std::to_string(out.matches) + " matches agree";
        return out;
    }
    // The set fitted again by least squares with the robust proxy's own model; each pair's
    // distance from that fit is its predicted error.
    std::vector<double> bx, by, rx, ry;
    auto blueFraction = [&](double x, double y) {
        const double s = originals ? 1 : request.blueFrame.width / request.blue.width;
        return cv::Point2d(request.blueFrame.fractionX(x * s), request.blueFrame.fractionY(y * s));
    };
    auto redFraction = [&](double x, double y) {
        const double s = originals ? 1 : request.redFrame.width / request.red.width;
        return cv::Point2d(request.redFrame.fractionX(x * s), request.redFrame.fractionY(y * s));
    };
    for (const Kept& k : kept) {
        const cv::Point2d b = blueFraction(k.bx, k.by), r = redFraction(k.rx, k.ry);
        bx.push_back(b.x), by.push_back(b.y), rx.push_back(r.x), ry.push_back(r.y);
    }
    const geometry::ModelKind proxy = affine ? geometry::ModelKind::Affine : geometry::ModelKind::Projective;
    const geometry::ModelFit fit = geometry::FitModel(proxy, {bx, by, rx, ry});
    const double redEdge = std::max(request.redFrame.width, request.redFrame.height);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        double u = bx[i], v = by[i];
        const double error = fit.mapping && fit.mapping->map(u, v, 0) ? std::hypot(u - rx[i], v - ry[i]) * redEdge : NAN;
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
