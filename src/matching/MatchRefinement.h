#pragma once
#include <opencv2/core/types.hpp>

#include <atomic>
#include <functional>
#include <vector>

#include "geometry/AlignmentPairs.h"
#include "geometry/ImagePixels.h"
#include "matching/GreyImage.h"
#include "matching/SuggestedPairs.h"

namespace matching {

// Full-image pixels (corner-based) of a working-copy pixel (centre-based).
struct CopyScale {
    double x, y;  // full-image pixels per working-copy pixel
    CopyScale(const GreyImage& copy, const geometry::ImageFrame& frame)
        : x(frame.width / copy.width), y(frame.height / copy.height) {}
    cv::Point2d full(const cv::Point2f& p) const { return {(p.x + 0.5) * x, (p.y + 0.5) * y}; }
};

// A match in full-image pixels, and how clearly its descriptors matched (best distance over the
// next best).
struct KeptMatch {
    cv::Point2d blue, red;
    float ratio;
    bool local = false;  // kept by its neighbours' local map, not by the projective map of all
};

// Pairs in canvas fractions, column by column.
struct PairColumns {
    std::vector<double> bx, by, rx, ry;
    void add(double blueX, double blueY, double redX, double redY) {
        bx.push_back(blueX), by.push_back(blueY), rx.push_back(redX), ry.push_back(redY);
    }
    geometry::AlignmentPairs view() const { return {bx, by, rx, ry}; }
};

// Each match's red point moved onto the correlation peak of the blue point's patch, where the
// request's pixels are (its original images, or its working copies), looked for where the
// projective map fitted to all the matches it agrees with puts it (which averages out the
// features' own scatter), or, for a match kept by its neighbours, their local affine map. The
// same whichever model is chosen. A match whose patch has no clear peak near there is left out. Half of them on a
// second thread; stops early when `cancel` is set; `progress` hears 0..100.
// `onOriginals`: on the request's original pixels (when it has them), else on its working copies.
std::vector<KeptMatch> RefineMatches(const SuggestionRequest& request, bool onOriginals,
                                     const std::vector<KeptMatch>& matches, const std::atomic<bool>& cancel,
                                     const std::function<void(int)>& progress);

}  // namespace matching
