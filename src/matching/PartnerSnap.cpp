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

SnapResult SnapPartner(const SnapRequest& r) {
    SnapResult result{false, r.partnerX, r.partnerY, 0, {}};
    const std::array<double, 6>& m = r.placedToPartner;
    const double det = m[0] * m[4] - m[1] * m[3];
    if (!std::isfinite(det) || std::abs(det) < 1e-9) {
        result.reason = "no transform to compare through";
        return result;
    }
    // Partner pixels to placed pixels, the linear part.
    const double i0 = m[4] / det, i1 = -m[1] / det, i3 = -m[3] / det, i4 = m[0] / det;
    const int c = r.patchRadius, side = 2 * c + 1;

    // The placed image's pixels under the patch, with a margin for the interpolation.
    const double reachX = (std::abs(i0) + std::abs(i1)) * (c + 1), reachY = (std::abs(i3) + std::abs(i4)) * (c + 1);
    const int left = int(std::floor(r.pointX - reachX)) - 2, top = int(std::floor(r.pointY - reachY)) - 2;
    const int width = int(std::ceil(r.pointX + reachX)) + 2 - left, height = int(std::ceil(r.pointY + reachY)) + 2 - top;
    if (width > 4096 || height > 4096) {
        result.reason = "the images' scales differ too much";
        return result;
    }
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
    if (deviation[0] < 2.0) {
        result.reason = "too little detail around the point";
        return result;
    }

    // The partner image around the partner; match position u puts the patch centre at
    // continuous position areaLeft + u + c + 0.5.
    const int s = r.searchRadius;
    const int areaLeft = int(std::floor(r.partnerX)) - c - s, areaTop = int(std::floor(r.partnerY)) - c - s;
    const cv::Mat area = Read(r.partner, areaLeft, areaTop, side + 2 * s, side + 2 * s);
    cv::Mat scores;
    cv::matchTemplate(area, patch, scores, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
    result.score = best;
    if (!(best >= r.minScore)) {
        result.reason = "weak match";
        return result;
    }
    if (at.x == 0 || at.y == 0 || at.x == scores.cols - 1 || at.y == scores.rows - 1) {
        result.reason = "the best match lies at the edge of the search";
        return result;
    }
    const double dx = Vertex(scores.at<float>(at.y, at.x - 1), best, scores.at<float>(at.y, at.x + 1));
    const double dy = Vertex(scores.at<float>(at.y - 1, at.x), best, scores.at<float>(at.y + 1, at.x));
    result.moved = true;
    result.x = areaLeft + at.x + dx + c + 0.5;
    result.y = areaTop + at.y + dy + c + 0.5;
    return result;
}

}  // namespace matching
