#include "matching/ConsistentMatches.h"

#include <opencv2/calib3d.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/AffineFit.h"

namespace matching {

namespace {

constexpr int FixedSeed = 20261213;      // the robust estimate's sampling: the same every run
constexpr int LocalNeighbours = 12;      // the pairs a local affine map is fitted to
constexpr int FewestNeighbours = 6;      // fewer fix no local map worth trusting
constexpr int GrowingRounds = 8;         // a warp's matches are reached from the plane's in steps
constexpr double SecondShare = 0.25;     // of all matches, for another transform to count
constexpr std::size_t FewestSecond = 20;

cv::UsacParams Usac(double reach) {
    cv::UsacParams usac;
    usac.randomGeneratorState = FixedSeed;
    usac.threshold = reach;
    usac.confidence = 0.999;
    usac.maxIterations = 5000;
    return usac;
}

cv::Mat Homography(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b,
                   std::vector<unsigned char>& mask, double reach) {
    try {
        return cv::findHomography(a, b, mask, Usac(reach));
    } catch (const cv::Exception&) {
        return cv::Mat();
    }
}

// The indices of the `count` points nearest to (x, y), of `among` (null: of all), `except` left
// out.
template <typename Point>
std::vector<std::size_t> Nearest(const std::vector<Point>& points, const std::vector<std::size_t>* among, double x,
                                 double y, std::size_t except, int count) {
    std::vector<std::pair<double, std::size_t>> byDistance;
    byDistance.reserve(among ? among->size() : points.size());
    auto offer = [&](std::size_t j) {
        const double dx = points[j].x - x, dy = points[j].y - y;  // squared: the order is the same
        if (j != except) byDistance.push_back({dx * dx + dy * dy, j});
    };
    if (among)
        for (std::size_t j : *among) offer(j);
    else
        for (std::size_t j = 0; j < points.size(); ++j) offer(j);
    const std::size_t n = std::min<std::size_t>(count, byDistance.size());
    std::partial_sort(byDistance.begin(), byDistance.begin() + n, byDistance.end());
    std::vector<std::size_t> nearest(n);
    for (std::size_t k = 0; k < n; ++k) nearest[k] = byDistance[k].second;
    return nearest;
}

// The affine map of the neighbours; none without enough of them.
template <typename Point>
std::optional<std::array<double, 6>> AffineOf(const std::vector<Point>& from, const std::vector<Point>& to,
                                              const std::vector<std::size_t>& neighbours) {
    if (neighbours.size() < std::size_t(FewestNeighbours)) return std::nullopt;
    std::vector<geometry::Correspondence> near;
    near.reserve(neighbours.size());
    for (std::size_t j : neighbours) near.push_back({from[j].x, from[j].y, to[j].x, to[j].y});
    return geometry::FitAffine(near);
}

double Miss(const std::array<double, 6>& m, double x, double y, double u, double v) {
    return std::hypot(m[0] * x + m[1] * y + m[2] - u, m[3] * x + m[4] * y + m[5] - v);
}

// How many of the matches the plane leaves out follow one other projective map, far apart from
// the plane's (0: none does). Matches just beyond the plane's reach (features placed less
// exactly) are not another transform.
int SecondTransform(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to,
                    const std::vector<unsigned char>& inPlane, const cv::Mat& plane, double reach) {
    std::vector<cv::Point2f> restFrom, restTo;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (!inPlane[i]) restFrom.push_back(from[i]), restTo.push_back(to[i]);
    if (restFrom.size() < FewestSecond || double(restFrom.size()) < SecondShare * from.size()) return 0;
    std::vector<unsigned char> second;
    if (Homography(restFrom, restTo, second, reach).empty()) return 0;
    std::vector<double> apart;
    for (std::size_t i = 0; i < second.size(); ++i) {
        if (!second[i]) continue;
        const cv::Mat q = plane * (cv::Mat_<double>(3, 1) << restFrom[i].x, restFrom[i].y, 1);
        apart.push_back(std::hypot(q.at<double>(0) / q.at<double>(2) - restTo[i].x,
                                   q.at<double>(1) / q.at<double>(2) - restTo[i].y));
    }
    if (apart.size() < FewestSecond || double(apart.size()) < SecondShare * from.size()) return 0;
    std::nth_element(apart.begin(), apart.begin() + apart.size() / 2, apart.end());
    return apart[apart.size() / 2] > 4 * reach ? static_cast<int>(apart.size()) : 0;
}

}  // namespace

std::size_t ConsistentMatches::kept() const {
    return static_cast<std::size_t>(std::count_if(of.begin(), of.end(), [](Agreement a) { return a != Agreement::None; }));
}

ConsistentMatches FindConsistent(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to, double reach) {
    ConsistentMatches out;
    out.of.assign(from.size(), Agreement::None);
    std::vector<unsigned char> inPlane;
    const cv::Mat plane = Homography(from, to, inPlane, reach);
    if (plane.empty()) return out;
    out.secondTransform = SecondTransform(from, to, inPlane, plane, reach);
    if (out.secondTransform > 0) return out;

    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (inPlane[i]) out.of[i] = Agreement::Plane, kept.push_back(i);
    // Grown out from the plane: a match its kept neighbours' local map agrees with is kept, and
    // becomes a neighbour for the next round. Added in order after each round: the same every run.
    for (int round = 0; round < GrowingRounds; ++round) {
        std::vector<std::size_t> added;
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (out.of[i] != Agreement::None) continue;
            const auto local = AffineOf(from, to, Nearest(from, &kept, from[i].x, from[i].y, i, LocalNeighbours));
            if (local && Miss(*local, from[i].x, from[i].y, to[i].x, to[i].y) <= reach) added.push_back(i);
        }
        if (added.empty()) break;
        for (std::size_t i : added) out.of[i] = Agreement::Local, kept.push_back(i);
    }
    return out;
}

std::optional<std::array<double, 6>> NeighboursAffine(const std::vector<cv::Point2d>& blue,
                                                      const std::vector<cv::Point2d>& red, std::size_t i) {
    return AffineOf(blue, red, Nearest(blue, nullptr, blue[i].x, blue[i].y, i, LocalNeighbours));
}

std::vector<double> LocalErrors(const std::vector<cv::Point2d>& blue, const std::vector<cv::Point2d>& red) {
    std::vector<double> errors(blue.size(), NAN);
    for (std::size_t i = 0; i < blue.size(); ++i)
        if (const auto local = NeighboursAffine(blue, red, i)) errors[i] = Miss(*local, blue[i].x, blue[i].y, red[i].x, red[i].y);
    return errors;
}

}  // namespace matching
