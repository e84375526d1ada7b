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

Suggestions SuggestPairs(const SuggestionRequest& request, const std::atomic<bool>& cancel) {
    Suggestions out;
    const Features blue = Detect(request.blue);
    if (cancel.load()) return out.failure = "cancelled", out;
    const Features red = Detect(request.red);
    if (cancel.load()) return out.failure = "cancelled", out;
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
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!inlier[i]) continue;
        const cv::Mat p = h * (cv::Mat_<double>(3, 1) << from[i].x, from[i].y, 1);
        const double w = p.at<double>(2);
        if (!(std::abs(w) > 1e-12)) continue;
        const double error = std::hypot(p.at<double>(0) / w - to[i].x, p.at<double>(1) / w - to[i].y);
        const cv::Point2d b = ToFraction(from[i], request.blue, request.blueFrame);
        const cv::Point2d r = ToFraction(to[i], request.red, request.redFrame);
        out.pairs.push_back({b.x, b.y, r.x, r.y, 1.0 - ratios[i], error});
    }
    if (static_cast<int>(out.pairs.size()) < FewestConsistent) {
        out.failure = "no consistent transform: " + std::to_string(out.pairs.size()) + " of the " +
                      std::to_string(out.matches) + " matches agree";
        out.pairs.clear();
        return out;
    }
    // Best first: the clearest matches, then the closest to the transform; ties by place, so that
    // the order too is the same every run.
    std::sort(out.pairs.begin(), out.pairs.end(), [](const Suggestion& a, const Suggestion& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.error != b.error) return a.error < b.error;
        return std::tie(a.blueX, a.blueY) < std::tie(b.blueX, b.blueY);
    });
    return out;
}

}  // namespace matching
