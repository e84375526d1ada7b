#include "matching/FeatureMatches.h"

#include <opencv2/core/hal/hal.hpp>
#include <opencv2/features2d.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <future>
#include <unordered_map>

namespace matching {

namespace {

constexpr std::size_t EnoughFeatures = 300;
constexpr double FarOffCanvas = 4;  // canvas fractions

// A feature's two nearest descriptors on the other side: its partner and how clearly it wins.
struct BestTwo {
    int partner = -1;
    int best = INT_MAX, next = INT_MAX;
    void offer(int who, int distance) {
        if (distance < best) next = best, best = distance, partner = who;
        else if (distance < next) next = distance;
    }
    // Another's two nearest, offered after this one's.
    void merge(const BestTwo& later) {
        if (later.partner >= 0) offer(later.partner, later.best);
        next = std::min(next, later.next);
    }
    // 0 when nothing else was near; 1 when two are equally near (nothing tells them apart).
    float ratio() const {
        if (next == INT_MAX) return 0.f;
        return next == 0 ? 1.f : float(best) / float(next);
    }
};

// Descriptors as whole 64-bit words, the last zero-padded: distances by word-wide bit counts.
struct PackedDescriptors {
    int rows = 0, words = 0;
    std::vector<std::uint64_t> bits;
    explicit PackedDescriptors(const cv::Mat& d) : rows(d.rows), words((d.cols + 7) / 8), bits(std::size_t(rows) * words, 0) {
        for (int i = 0; i < rows; ++i) std::memcpy(&bits[std::size_t(i) * words], d.ptr<uchar>(i), d.cols);
    }
    const std::uint64_t* row(int i) const { return &bits[std::size_t(i) * words]; }
};

// The rows [begin, end) of blue descriptors against every red one, each distance offered to both
// sides. Compiled twice, and the processor's bit-count instruction used where it has one.
__attribute__((target_clones("popcnt", "default"))) void OfferRows(const PackedDescriptors& blue,
                                                                   const PackedDescriptors& red, int begin, int end,
                                                                   std::vector<BestTwo>& blueBest,
                                                                   std::vector<BestTwo>& redBest) {
    const int words = blue.words;
    for (int b = begin; b < end; ++b) {
        const std::uint64_t* d = blue.row(b);
        for (int r = 0; r < red.rows; ++r) {
            const std::uint64_t* e = red.row(r);
            int distance = 0;
            for (int w = 0; w < words; ++w) distance += __builtin_popcountll(d[w] ^ e[w]);
            blueBest[b].offer(r, distance);
            redBest[r].offer(b, distance);
        }
    }
}

// Every blue descriptor against every red one, exactly: half of the blue ones on a second thread.
void OfferEveryPair(const Features& blue, const Features& red, std::vector<BestTwo>& blueBest,
                    std::vector<BestTwo>& redBest) {
    const PackedDescriptors b(blue.descriptors), r(red.descriptors);
    const int half = b.rows / 2;
    std::vector<BestTwo> laterRedBest(redBest.size());
    std::future<void> second =
        std::async(std::launch::async, [&] { OfferRows(b, r, half, b.rows, blueBest, laterRedBest); });
    OfferRows(b, r, 0, half, blueBest, redBest);
    second.get();
    // The later blue features offered after the earlier ones, as one pass in order would.
    for (std::size_t k = 0; k < redBest.size(); ++k) redBest[k].merge(laterRedBest[k]);
}

// Each blue feature against the red features within reach of its prediction, found through a
// grid of cells as wide as the reach.
void OfferNear(const Features& blue, const Features& red, const MatchGuide& guide, std::vector<BestTwo>& blueBest,
               std::vector<BestTwo>& redBest) {
    auto cellOf = [&](const cv::Point2d& p) {
        return std::pair<long long, long long>(std::floor(p.x / guide.reach), std::floor(p.y / guide.reach));
    };
    auto key = [](long long x, long long y) { return (x << 32) ^ (y & 0xffffffffLL); };
    std::unordered_map<long long, std::vector<int>> cells;
    for (int r = 0; r < static_cast<int>(guide.redAt.size()); ++r) {
        const auto [x, y] = cellOf(guide.redAt[r]);
        cells[key(x, y)].push_back(r);
    }
    const int bytes = blue.descriptors.cols;
    for (int b = 0; b < static_cast<int>(guide.predicted.size()); ++b) {
        if (!guide.predicted[b]) continue;
        const cv::Point2d& p = *guide.predicted[b];
        // The red features lie on the canvas (0..1): a prediction far off it has none near, and
        // its cell number would not fit an integer (a transform typed as 1e308).
        if (!(std::abs(p.x) < FarOffCanvas && std::abs(p.y) < FarOffCanvas)) continue;
        const auto [cx, cy] = cellOf(p);
        for (long long y = cy - 1; y <= cy + 1; ++y)
            for (long long x = cx - 1; x <= cx + 1; ++x) {
                const auto cell = cells.find(key(x, y));
                if (cell == cells.end()) continue;
                for (int r : cell->second) {
                    if (std::hypot(guide.redAt[r].x - p.x, guide.redAt[r].y - p.y) > guide.reach) continue;
                    const int distance = cv::hal::normHamming(blue.descriptors.ptr<uchar>(b), red.descriptors.ptr<uchar>(r), bytes);
                    blueBest[b].offer(r, distance);
                    redBest[r].offer(b, distance);
                }
            }
    }
}

cv::Mat View(const GreyImage& image) {
    return cv::Mat(image.height, image.width, CV_8UC1, const_cast<unsigned char*>(image.pixels.data()));
}

}  // namespace

Features DetectFeatures(const GreyImage& image) {
    Features f;
    if (image.width < 16 || image.height < 16) return f;
    // Soft images (a smooth photograph, a scan) give few features at AKAZE's usual threshold:
    // looked for again at a tenth of it. Two levels an octave in place of four: half the time
    // (most of it is building the scale space), and still hundreds of features on a megapixel.
    for (float threshold : {0.001f, 0.0001f}) {
        cv::Ptr<cv::AKAZE> akaze = cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, threshold, 4, 2);
        akaze->detectAndCompute(View(image), cv::noArray(), f.points, f.descriptors);
        if (f.points.size() >= EnoughFeatures) break;
    }
    return f;
}

std::vector<FeatureMatch> MutualMatches(const Features& blue, const Features& red, float ratioTest,
                                        const MatchGuide* guide, MatchCounts* counts) {
    std::vector<BestTwo> blueBest(blue.points.size()), redBest(red.points.size());
    if (guide) {
        OfferNear(blue, red, *guide, blueBest, redBest);
    } else {
        OfferEveryPair(blue, red, blueBest, redBest);
    }
    if (counts) {
        const int close = blue.descriptors.cols * 8 / 10;
        for (const BestTwo& b : blueBest) counts->ambiguous += b.best <= close && b.ratio() >= ratioTest;
    }
    std::vector<FeatureMatch> matches;
    for (int b = 0; b < static_cast<int>(blueBest.size()); ++b) {
        const int r = blueBest[b].partner;
        if (r < 0 || redBest[r].partner != b) continue;
        const float ratio = std::max(blueBest[b].ratio(), redBest[r].ratio());
        if (ratio < ratioTest) matches.push_back({b, r, ratio});
    }
    return matches;
}

}  // namespace matching
