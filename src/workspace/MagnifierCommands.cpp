#include <QComboBox>
#include <algorithm>
#include <cmath>

#include "fullres/OriginalPixels.h"
#include "geometry/ImagePixels.h"
#include "render/ImageLoader.h"
#include "render/Rotation.h"
#include "tools/MagnifierWindow.h"
#include "workspace/WindowComponents.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowOverlay.h"

// The images' own pixels in the magnifier: opened, and its sub-pixel moves. The pixels are read
// from the original files, not from the canvas's copy.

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
    }
    watchOriginalPixels();
    components_->magnifier->show();
    components_->magnifier->raise();
    updateMagnifier();
}

void WindowOverlay::movePointToPixel(int side, int pair, double x, double y, bool final) {
    const geometry::ImageFrame frame = ShownFrames(*this)[side];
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
