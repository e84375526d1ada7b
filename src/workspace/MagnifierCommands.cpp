#include <QComboBox>
#include <algorithm>
#include <cmath>

#include "fullres/OriginalPixels.h"
#include "geometry/AffineFit.h"
#include "geometry/ImagePixels.h"
#include "matching/PartnerSnap.h"
#include "render/ImageLoader.h"
#include "render/Rotation.h"
#include "tools/MagnifierWindow.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// The images' own pixels: the magnifier opened and its sub-pixel moves, and the partner snapped by
// correlation. The pixels are read from the original files, not from the canvas's copy.

namespace {

matching::GreyReader GreyOf(const std::shared_ptr<fullres::OriginalPixels>& pixels) {
    return [pixels](int left, int top, int width, int height, float* out) {
        pixels->grey(QRect(left, top, width, height), out);
    };
}

}  // namespace

void WindowOverlay::showMagnifier() {
    if (!components_->magnifier) {
        components_->magnifier = new tools::MagnifierWindow(this);
        components_->magnifier->readPixels = [this](int side, const QRect& area) {
            const auto pixels = originalPixels(side);
            return pixels && pixels->ready() ? pixels->region(area) : QImage();
        };
        components_->magnifier->onMove = [this](int side, int pair, double x, double y, bool final) {
            movePointToPixel(side, pair, x, y, final);
        };
        components_->originalsTimer.setPeriod(100);
        components_->originalsTimer.onAction = [this] {
            if (components_->originals.reading()) components_->originalsTimer.reset();
            updateMagnifier();
        };
    }
    components_->magnifier->show();
    components_->magnifier->raise();
    updateMagnifier();
}

void WindowOverlay::movePointToPixel(int side, int pair, double x, double y, bool final) {
    const geometry::ImageFrame frame = shownFrames()[side];
    if (!Points.exists(pair) || !frame.valid() || !std::isfinite(x) || !std::isfinite(y)) return;
    // Kept on the canvas, as a drag on the canvas keeps it.
    const double fx = std::clamp(frame.fractionX(x), 0.0, 1.0), fy = std::clamp(frame.fractionY(y), 0.0, 1.0);
    Points.move(side, pair, fx, fy);
    if (final) {
        afterPairEdit();  // the fit, the canvases, the table, the lenses and an undo step
        return;
    }
    CVbr[side]->refresh();
    noteModelChanges();
    updateMagnifier();
}

bool WindowOverlay::snapPartner(int side, int pair, bool throughOthers) {
    if (!Points.exists(pair)) return false;
    // The point the user clicked to make the pair is its anchor and stays; the other is refined,
    // whether the transform put it there or the user dragged it. Without a known anchor (a pair
    // read from a file), the point just put down is taken as one.
    interaction::PairState state = Points.state(pair);
    if (state.anchorSide < 0) Points.setAnchor(pair, side);
    const int anchor = Points.state(pair).anchorSide, refined = 1 - anchor;
    const int otherPairs = Points.usedCount() - (state.used ? 1 : 0);
    auto notSnapped = [&](matching::SnapFailure failure) {
        Points.setSnap(pair, interaction::PairState::Snap::NotSnapped, static_cast<unsigned char>(failure), otherPairs);
        return false;
    };
    const std::array<geometry::ImageFrame, 2> frames = shownFrames();
    if (!frames[0].valid() || !frames[1].valid()) return false;
    const auto placed = originalPixels(anchor), partner = originalPixels(refined);
    if (!placed || !partner) return notSnapped(matching::SnapFailure::NoPixels);
    matching::SnapRequest request{GreyOf(placed), GreyOf(partner)};
    request.pointX = frames[anchor].pixelX(Points.PointBRx[anchor][pair]);
    request.pointY = frames[anchor].pixelY(Points.PointBRy[anchor][pair]);
    request.partnerX = frames[refined].pixelX(Points.PointBRx[refined][pair]);
    request.partnerY = frames[refined].pixelY(Points.PointBRy[refined][pair]);
    request.placedToPartner = geometry::LocalPixelAffine(*transform(), anchor, frames[anchor], frames[refined],
                                                         request.pointX, request.pointY);
    if (throughOthers) {
        // Matched again through the affine fit of the other used pairs (the fit of all of them
        // would bend towards this pair's own point); the search starts where that fit puts the
        // partner, unless the partner already lies within reach of it.
        std::vector<geometry::Correspondence> others;
        for (int k = 0; k <= Points.upperBound(); ++k)
            if (k != pair && Points.state(k).used)
                others.push_back({frames[anchor].pixelX(Points.PointBRx[anchor][k]), frames[anchor].pixelY(Points.PointBRy[anchor][k]),
                                  frames[refined].pixelX(Points.PointBRx[refined][k]),
                                  frames[refined].pixelY(Points.PointBRy[refined][k])});
        if (const auto fit = geometry::FitAffine(others)) request.placedToPartner = *fit;
    }
    const auto& m = request.placedToPartner;
    const double canvas = std::max(CanvasSize, 1);
    request.searchRadius = matching::SearchRadiusFor(frames[anchor].edge() / canvas, frames[refined].edge() / canvas,
                                                     std::sqrt(std::abs(m[0] * m[4] - m[1] * m[3])));
    if (throughOthers) {
        const double predictedX = m[0] * request.pointX + m[1] * request.pointY + m[2];
        const double predictedY = m[3] * request.pointX + m[4] * request.pointY + m[5];
        if (std::hypot(request.partnerX - predictedX, request.partnerY - predictedY) > request.searchRadius)
            request.partnerX = predictedX, request.partnerY = predictedY;
    }
    const matching::SnapResult result = matching::SnapPartner(request);
    if (!result.moved) return notSnapped(result.failure);
    Points.move(refined, pair, std::clamp(frames[refined].fractionX(result.x), 0.0, 1.0),
                std::clamp(frames[refined].fractionY(result.y), 0.0, 1.0));
    Points.setSnap(pair, interaction::PairState::Snap::Snapped, 0, otherPairs);
    return true;
}

bool WindowOverlay::snapAgainThroughTheFit(int except) {
    // Once three other pairs give an affine fit, a pair snapped through a transform fitted to
    // fewer (the first pairs, matched through the identity, a shift, or a turn and scale alone)
    // is matched again through it, and so is a pair that could not be matched, as long as the
    // other pairs change (its original pixels unreadable aside).
    constexpr int UsableFitPairs = 3;
    bool moved = false;
    for (int k = 0; k <= Points.upperBound(); ++k) {
        const interaction::PairState state = Points.state(k);
        if (k == except || state.snap == interaction::PairState::Snap::None) continue;
        const bool early = state.snapFitPairs < UsableFitPairs;
        const bool unmatched = state.snap == interaction::PairState::Snap::NotSnapped &&
                               state.snapFailure != static_cast<unsigned char>(matching::SnapFailure::NoPixels);
        if (!early && !unmatched) continue;
        if (Points.usedCount() - (state.used ? 1 : 0) < UsableFitPairs) continue;
        moved = snapPartner(state.anchorSide >= 0 ? state.anchorSide : 0, k, true) || moved;
    }
    return moved;
}
