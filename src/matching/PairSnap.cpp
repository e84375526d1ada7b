#include "matching/PairSnap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/AffineFit.h"

namespace matching {

bool SnapPairPartner(interaction::AlignmentPoints& points, int side, int pair, const PairImages& images,
                     const geometry::Mapping& mapping, bool throughOthers) {
    if (!points.exists(pair)) return false;
    const interaction::PairState state = points.state(pair);
    if (state.anchorSide < 0) points.setAnchor(pair, side);
    const int anchor = points.state(pair).anchorSide, refined = 1 - anchor;
    const int otherPairs = points.usedCount() - (state.used ? 1 : 0);
    auto notSnapped = [&](SnapFailure failure) {
        points.setSnap(pair, interaction::PairState::Snap::NotSnapped, static_cast<unsigned char>(failure), otherPairs);
        return false;
    };
    const std::array<geometry::ImageFrame, 2>& frames = images.frames;
    if (!frames[0].valid() || !frames[1].valid()) return false;
    if (images.ready && !(images.ready(anchor) && images.ready(refined))) return notSnapped(SnapFailure::PixelsBeingRead);
    GreyReader placed = images.pixels ? images.pixels(anchor) : GreyReader();
    GreyReader partner = images.pixels ? images.pixels(refined) : GreyReader();
    if (!placed || !partner) return notSnapped(SnapFailure::NoPixels);
    SnapRequest request{std::move(placed), std::move(partner)};
    auto pixelX = [&](int s, int k) { return frames[s].pixelX(points.PointBRx[s][k]); };
    auto pixelY = [&](int s, int k) { return frames[s].pixelY(points.PointBRy[s][k]); };
    request.pointX = pixelX(anchor, pair);
    request.pointY = pixelY(anchor, pair);
    request.partnerX = pixelX(refined, pair);
    request.partnerY = pixelY(refined, pair);
    request.placedToPartner = geometry::LocalPixelAffine(mapping, anchor, frames[anchor], frames[refined],
                                                         request.pointX, request.pointY);
    if (throughOthers) {
        // Matched again through the affine fit of the other used pairs (the fit of all of them
        // would bend towards this pair's own point).
        std::vector<geometry::Correspondence> others;
        for (int k = 0; k <= points.upperBound(); ++k)
            if (k != pair && points.state(k).used)
                others.push_back({pixelX(anchor, k), pixelY(anchor, k), pixelX(refined, k), pixelY(refined, k)});
        if (const auto fit = geometry::FitAffine(others)) request.placedToPartner = *fit;
    }
    const auto& m = request.placedToPartner;
    const double canvas = std::max(images.canvasSize, 1);
    request.searchRadius = SearchRadiusFor(frames[anchor].edge() / canvas, frames[refined].edge() / canvas,
                                           std::sqrt(std::abs(m[0] * m[4] - m[1] * m[3])));
    if (throughOthers) {
        // The search starts where that fit puts the partner, unless the partner already lies
        // within reach of it.
        const double predictedX = m[0] * request.pointX + m[1] * request.pointY + m[2];
        const double predictedY = m[3] * request.pointX + m[4] * request.pointY + m[5];
        if (std::hypot(request.partnerX - predictedX, request.partnerY - predictedY) > request.searchRadius)
            request.partnerX = predictedX, request.partnerY = predictedY;
    }
    const SnapResult result = SnapPartner(request);
    if (!result.moved) return notSnapped(result.failure);
    points.move(refined, pair, std::clamp(frames[refined].fractionX(result.x), 0.0, 1.0),
                std::clamp(frames[refined].fractionY(result.y), 0.0, 1.0));
    points.setSnap(pair, interaction::PairState::Snap::Snapped, 0, otherPairs);
    return true;
}

bool SnapAgainThroughTheFit(interaction::AlignmentPoints& points, int except, const PairImages& images,
                            const geometry::Mapping& mapping) {
    // The first pairs are matched through the identity, a shift, or a turn and scale alone; as
    // long as the other pairs change, a pair that could not be matched is tried again.
    constexpr int UsableFitPairs = 3;
    bool moved = false;
    for (int k = 0; k <= points.upperBound(); ++k) {
        const interaction::PairState state = points.state(k);
        if (k == except || state.snap == interaction::PairState::Snap::None) continue;
        const bool early = state.snapFitPairs < UsableFitPairs;
        const bool notSnapped = state.snap == interaction::PairState::Snap::NotSnapped;
        const bool unmatched = notSnapped && state.snapFailure != static_cast<unsigned char>(SnapFailure::NoPixels);
        // A partner placed while its pixels were still being read was never matched at all: once
        // they are, it is, through the fit of the others when there is one, else the transform.
        const bool waiting = notSnapped && state.snapFailure == static_cast<unsigned char>(SnapFailure::PixelsBeingRead);
        if (!early && !unmatched) continue;
        const bool throughOthers = points.usedCount() - (state.used ? 1 : 0) >= UsableFitPairs;
        if (!throughOthers && !waiting) continue;
        moved = SnapPairPartner(points, state.anchorSide >= 0 ? state.anchorSide : 0, k, images, mapping, throughOthers) ||
                moved;
    }
    return moved;
}

}  // namespace matching
