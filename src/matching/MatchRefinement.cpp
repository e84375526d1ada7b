#include "matching/MatchRefinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <optional>

#include "geometry/AffineFit.h"
#include "matching/ConsistentMatches.h"
#include "geometry/TransformModels.h"
#include "matching/PartnerSnap.h"

namespace matching {

namespace {

using PixelAffine = std::array<double, 6>;  // full-image pixels, blue to red: a, b, c (x), d, e, f (y)

}  // namespace

std::vector<KeptMatch> RefineMatches(const SuggestionRequest& request, bool onOriginals,
                                     const std::vector<KeptMatch>& matches, const std::atomic<bool>& cancel,
                                     const std::function<void(int)>& progress) {
    // Where the refinement looks for each red point, and the map of the patch around it: the
    // projective map fitted to all the matches it agrees with (which averages out the features'
    // own scatter), or, where that misses the match's own feature by more (a warp; a match kept
    // by its neighbours), the affine map of its nearest matches. Looser for the local map.
    PairColumns plane;
    for (const KeptMatch& m : matches) {
        if (!m.local)
            plane.add(request.blueFrame.fractionX(m.blue.x), request.blueFrame.fractionY(m.blue.y),
                      request.redFrame.fractionX(m.red.x), request.redFrame.fractionY(m.red.y));
    }
    const geometry::ModelFit predictor = geometry::FitModel(geometry::ModelKind::Projective, plane.view());
    struct Prediction {
        PixelAffine map;
        bool local;
    };
    auto miss = [](const PixelAffine& m, const KeptMatch& k) {
        return std::hypot(m[0] * k.blue.x + m[1] * k.blue.y + m[2] - k.red.x, m[3] * k.blue.x + m[4] * k.blue.y + m[5] - k.red.y);
    };
    std::vector<cv::Point2d> blue, red;
    for (const KeptMatch& m : matches) blue.push_back(m.blue), red.push_back(m.red);
    auto predict = [&](std::size_t k) -> std::optional<Prediction> {
        const cv::Point2d& at = matches[k].blue;
        std::optional<PixelAffine> global;
        if (predictor.mapping && !matches[k].local)
            global = geometry::LocalPixelAffine(*predictor.mapping, 0, request.blueFrame, request.redFrame, at.x, at.y);
        const std::optional<PixelAffine> local = NeighboursAffine(blue, red, k);
        if (global && (!local || miss(*global, matches[k]) <= miss(*local, matches[k]))) return Prediction{*global, false};
        if (local) return Prediction{*local, true};
        return std::nullopt;
    };

    // Each kept match's red point refined by correlation where the images' pixels are.
    const bool originals = onOriginals && request.blueOriginal && request.redOriginal;
    const CopyScale blueScale(request.blue, request.blueFrame), redScale(request.red, request.redFrame);
    // Readers' pixels per full-image pixel, along each axis (a copy's rounded sizes make them
    // differ by a little, which is pixels on a large image).
    const double bsx = originals ? 1 : 1 / blueScale.x, bsy = originals ? 1 : 1 / blueScale.y;
    const double rsx = originals ? 1 : 1 / redScale.x, rsy = originals ? 1 : 1 / redScale.y;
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
    // A peak farther than this from the prediction, in working-copy pixels, is another spot than
    // the feature matched; a local prediction is looser.
    auto refine = [&](std::size_t k) -> std::optional<KeptMatch> {
        const std::optional<Prediction> predicted = predict(k);
        if (!predicted) return std::nullopt;
        const std::optional<PixelAffine> m = predicted->map;
        const double straying = predicted->local ? 3.0 : 1.5;
        const double x = matches[k].blue.x, y = matches[k].blue.y;
        SnapRequest snap;
        snap.placed = bluePixels, snap.partner = redPixels;
        snap.pointX = x * bsx, snap.pointY = y * bsy;
        snap.partnerX = ((*m)[0] * x + (*m)[1] * y + (*m)[2]) * rsx;
        snap.partnerY = ((*m)[3] * x + (*m)[4] * y + (*m)[5]) * rsy;
        // The map between the readers' pixels.
        const double a = (*m)[0] * rsx / bsx, b = (*m)[1] * rsx / bsy, c = (*m)[3] * rsy / bsx, d = (*m)[4] * rsy / bsy;
        snap.placedToPartner = {a, b, snap.partnerX - a * snap.pointX - b * snap.pointY,
                                c, d, snap.partnerY - c * snap.pointX - d * snap.pointY};
        // The patch covers what a working-copy patch covers, as far as 32 pixels each way: on a
        // large image a small patch sees a stretch of one edge and slides along it.
        const double scale = std::max(redScale.x * rsx, redScale.y * rsy);  // readers' pixels per working-copy pixel
        snap.patchRadius = std::clamp(static_cast<int>(std::lround(12 * scale)), 12, 32);
        snap.searchRadius = static_cast<int>(std::ceil(straying * 4 / 3 * scale)) + 2;
        snap.maxSearchRadius = 2 * snap.searchRadius;
        const SnapResult snapped = SnapPartner(snap);
        if (!snapped.moved) return std::nullopt;  // not matched to a fraction of a pixel: not offered
        if (std::hypot((snapped.x - snap.partnerX) / (redScale.x * rsx), (snapped.y - snap.partnerY) / (redScale.y * rsy)) > straying)
            return std::nullopt;
        return KeptMatch{matches[k].blue, {snapped.x / rsx, snapped.y / rsy}, matches[k].ratio, matches[k].local};
    };
    // Half of them on a second thread.
    auto refineRange = [&](std::size_t begin, std::size_t end, bool reports) {
        std::vector<KeptMatch> part;
        for (std::size_t k = begin; k < end && !cancel.load(); ++k) {
            if (reports && progress && k % 32 == 0) progress(static_cast<int>(100 * (k - begin) / std::max<std::size_t>(1, end - begin)));
            if (const std::optional<KeptMatch> done = refine(k)) part.push_back(*done);
        }
        return part;
    };
    const std::size_t half = matches.size() / 2;
    std::future<std::vector<KeptMatch>> second = std::async(std::launch::async, refineRange, half, matches.size(), false);
    std::vector<KeptMatch> kept = refineRange(0, half, true);
    const std::vector<KeptMatch> rest = second.get();
    kept.insert(kept.end(), rest.begin(), rest.end());
    return kept;
}

}  // namespace matching
