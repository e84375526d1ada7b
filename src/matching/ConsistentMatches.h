#pragma once
#include <opencv2/core.hpp>
#include <opencv2/core/types.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace matching {

// Which matches are correspondences, whatever model is fitted to them afterwards: those a
// projective map agrees with (a plane seen from anywhere, and every map the affine models give),
// and, grown out from them, those the local affine map of their nearest kept neighbours agrees
// with (a smooth warp departs from any one projective map by pixels over an image, but from the
// affine map of a small neighbourhood by a fraction of one). A warp is thus never filtered by an
// affine or projective opinion of the whole image.

enum class Agreement { None, Plane, Local };

struct ConsistentMatches {
    std::vector<Agreement> of;  // one per match
    // When the matches the projective map leaves out follow another one, far apart from it (a
    // scene that is not flat): how many do; 0 otherwise.
    int secondTransform = 0;
    std::size_t kept() const;
};

// `from` and `to`: the matches' blue and red points in working-copy pixels; `reach`: how far from
// the projective map a match may lie (working-copy pixels), and from its neighbours' local map.
// The same every run (the robust estimate's sampling has a fixed seed).
ConsistentMatches FindConsistent(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to, double reach);

// The least-squares affine map of the 12 pairs nearest to pair `i` in blue (not `i` itself): what
// a warp is like around it. None with fewer than 6 others, or with those on a line.
std::optional<std::array<double, 6>> NeighboursAffine(const std::vector<cv::Point2d>& blue,
                                                      const std::vector<cv::Point2d>& red, std::size_t i);

// For each pair, how far its red point lies from where the affine map fitted to its nearest other
// pairs puts its blue point (the units of the points); NaN where its neighbours fix no such map.
// What a twin of a repeated pattern (the next pin of a header, the next brick) cannot hide: its
// neighbours put it a pattern's width from where it is.
std::vector<double> LocalErrors(const std::vector<cv::Point2d>& blue, const std::vector<cv::Point2d>& red);

}  // namespace matching
