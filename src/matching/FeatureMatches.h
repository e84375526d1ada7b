#pragma once
#include <opencv2/core.hpp>
#include <opencv2/core/types.hpp>

#include <optional>
#include <vector>

#include "matching/GreyImage.h"

namespace matching {

// Features of one image: where they are (working-copy pixels, centres at whole numbers) and
// their binary descriptors, a row each.
struct Features {
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
};

// AKAZE's features: its scale space and binary descriptors are the same on every run and machine.
Features DetectFeatures(const GreyImage& image);

// Where the current transform expects each blue feature's partner, in a space shared with the red
// features' places (canvas fractions), and how far from it the partner may be.
struct MatchGuide {
    std::vector<std::optional<cv::Point2d>> predicted;  // a blue feature's; none: not mapped
    std::vector<cv::Point2d> redAt;                     // a red feature's
    double reach = 0;
};

struct FeatureMatch {
    int blue, red;  // the features' indices
    float ratio;    // the best descriptor distance over the next best, the worse of the two sides
};

// What the matching saw besides its matches.
struct MatchCounts {
    // Blue features with a close partner (a tenth of the descriptor's bits or fewer apart) that a
    // second as close makes ambiguous: many of them are a repeated pattern.
    std::size_t ambiguous = 0;
};

// Matches that are each other's best on both sides and clearly better than the next best
// (`ratioTest`), found exactly, so the same every run. Unguided: among all features. Guided:
// among the features near each prediction only, so that a pattern repeated across the image
// (bricks, a grid, a field of leaves) leaves each feature one candidate in place of many.
std::vector<FeatureMatch> MutualMatches(const Features& blue, const Features& red, float ratioTest,
                                        const MatchGuide* guide = nullptr, MatchCounts* counts = nullptr);

}  // namespace matching
