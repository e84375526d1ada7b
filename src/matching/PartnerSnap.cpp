#include "matching/PartnerSnap.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace matching {

namespace {

cv::Mat Read(const GreyReader& reader, int left, int top, int width, int height) {
    cv::Mat grey(height, width, CV_32F);
    reader(left, top, width, height, grey.ptr<float>());
    return grey;
}

// The offset of a parabola's vertex through three samples around the middle one, within ±0.5.
double Vertex(double before, double at, double after) {
    const double curvature = before - 2 * at + after;
    if (curvature >= 0) return 0;  // not a maximum: keep the whole-pixel peak
    return std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
}

}  // namespace

std::string SnapFailureText(SnapFailure failure) {
    switch (failure) {
    case SnapFailure::None: return {};
    case SnapFailure::NoTransform: return "no transform to compare through";
    case SnapFailure::ScalesDiffer: return "the images' scales differ too much";
    case SnapFailure::TooLittleDetail: return "too little detail around the point";
    case SnapFailure::WeakMatch: return "weak match";
    case SnapFailure::NoPeakInReach: return "no clear match within reach";
    case SnapFailure::NoPixels: return "the original pixels cannot be read";
    case SnapFailure::PixelsBeingRead: return "the original pixels are still being read (matched once they are)";
    }
    return {};
}

int SearchRadiusFor(double placedPerCanvasPixel, double partnerPerCanvasPixel, double scale) {
    constexpr double Miss = 5;  // canvas pixels a hand misses by
    const double reach = Miss * std::max(partnerPerCanvasPixel, placedPerCanvasPixel * std::abs(scale));
    if (!std::isfinite(reach)) return 8;
    return std::clamp(int(std::ceil(reach)) + 2, 8, 512);
}

SnapResult SnapPartner(const SnapRequest& r) {
    SnapResult result{false, r.partnerX, r.partnerY, 0, SnapFailure::None, {}};
    auto fail = [&](SnapFailure failure) {
        result.failure = failure;
        result.reason = SnapFailureText(failure);
        return result;
    };
    const std::array<double, 6>& m = r.placedToPartner;
    const double det = m[0] * m[4] - m[1] * m[3];
    if (!std::isfinite(det) || std::abs(det) < 1e-9) return fail(SnapFailure::NoTransform);
    // Partner pixels to placed pixels, the linear part.
    const double i0 = m[4] / det, i1 = -m[1] / det, i3 = -m[3] / det, i4 = m[0] / det;
    const int c = r.patchRadius, side = 2 * c + 1;

    // The placed image's pixels under the patch, with a margin for the interpolation.
    const double reachX = (std::abs(i0) + std::abs(i1)) * (c + 1), reachY = (std::abs(i3) + std::abs(i4)) * (c + 1);
    if (!(reachX < 2048 && reachY < 2048)) return fail(SnapFailure::ScalesDiffer);
    const int left = int(std::floor(r.pointX - reachX)) - 2, top = int(std::floor(r.pointY - reachY)) - 2;
    const int width = int(std::ceil(r.pointX + reachX)) + 2 - left, height = int(std::ceil(r.pointY + reachY)) + 2 - top;
    const cv::Mat source = Read(r.placed, left, top, width, height);
    // Patch pixel (i, j) shows the placed image at point + A⁻¹ (i - c, j - c); OpenCV samples
    // source index u at continuous position u + left + 0.5.
    const cv::Matx23d toSource(i0, i1, r.pointX - left - 0.5 - (i0 + i1) * c,  //
                               i3, i4, r.pointY - top - 0.5 - (i3 + i4) * c);
    cv::Mat patch;
    cv::warpAffine(source, patch, toSource, cv::Size(side, side), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    cv::Scalar mean, deviation;
    cv::meanStdDev(patch, mean, deviation);
    if (deviation[0] < 2.0) return fail(SnapFailure::TooLittleDetail);

    // The partner image around the partner; match position u puts the patch centre at
    // continuous position areaLeft + u + c + 0.5. A best match on the search's edge may be the
    // slope of a peak beyond it, and a weak one a sign that the match lies farther: the search
    // grows, doubling, to four times its first reach (farther, repeated texture could answer).
    const int first = std::max(1, r.searchRadius);
    const int limit = std::max(first, std::min(r.maxSearchRadius, 4 * first));
    for (int s = first;; s *= 2) {
        const int areaLeft = int(std::floor(r.partnerX)) - c - s, areaTop = int(std::floor(r.partnerY)) - c - s;
        const cv::Mat area = Read(r.partner, areaLeft, areaTop, side + 2 * s, side + 2 * s);
        cv::Mat scores;
        cv::matchTemplate(area, patch, scores, cv::TM_CCOEFF_NORMED);
        double best = 0;
        cv::Point at;
        cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
        result.score = best;
        const bool atEdge = at.x == 0 || at.y == 0 || at.x == scores.cols - 1 || at.y == scores.rows - 1;
        const bool weak = !(best >= r.minScore);
        if ((atEdge || weak) && 2 * s <= limit) continue;
        if (weak) return fail(SnapFailure::WeakMatch);
        if (atEdge) return fail(SnapFailure::NoPeakInReach);
        const double dx = Vertex(scores.at<float>(at.y, at.x - 1), best, scores.at<float>(at.y, at.x + 1));
        const double dy = Vertex(scores.at<float>(at.y - 1, at.x), best, scores.at<float>(at.y + 1, at.x));
        result.moved = true;
        result.x = areaLeft + at.x + dx + c + 0.5;
        result.y = areaTop + at.y + dy + c + 0.5;
        return result;
    }
}

}  // namespace matching
