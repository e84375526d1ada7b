/*
 * Fills the magnifier's two lenses with the selected pair's points when one exists, and otherwise
 * with the hovered point and the place the transform maps it to on the other side. Positions are
 * turned from canvas fractions into image pixels through the shown frames, and each lens gets a
 * caption with its coordinates. originalPixels asks the store for a side's original-file pixels
 * and restarts the watch timer when that request starts a read. waitForOriginalPixels requests
 * both sides, waits on the store and then redraws the lenses.
 */
#include <cmath>

#include "fullres/OriginalPixels.h"
#include "tools/MagnifierWindow.h"
#include "workspace/WindowComponents.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowOverlay.h"

// What the magnifier shows: the selected pair, else the pointer and where the transform puts it,
// from the original pixels of the shown images.

void WindowOverlay::updateMagnifier() {
    // Nothing is done while the magnifier was never opened or is hidden; showMagnifier calls back
    // here once it is shown.
    if (!components_->magnifier || !components_->magnifier->isVisible()) return;
    const std::array<geometry::ImageFrame, 2> frames = ShownFrames(*this);
    std::array<double, 2> x{}, y{};
    std::array<bool, 2> at{false, false};
    // selected() can be -1, or an index that no longer exists, so exists() decides between showing
    // the pair and showing the pointer.
    const bool pair = Points.exists(components_->editing.selected());
    if (pair) {
        for (int side = 0; side < 2; ++side) {
            x[side] = Points.PointBRx[side][components_->editing.selected()], y[side] = Points.PointBRy[side][components_->editing.selected()];
            at[side] = true;
        }
    } else if (components_->hovered.side >= 0) {
        // The pointer on its canvas, and where the transform puts it on the other.
        const int side = components_->hovered.side;
        x[side] = components_->hovered.x, y[side] = components_->hovered.y;
        double ox = x[side], oy = y[side];
        // map() rewrites ox and oy in place and reports whether it succeeded; a false result
        // leaves the other lens empty, while the hovered side is always marked.
        at = {true, transform()->map(ox, oy, side)};
        x[1 - side] = ox, y[1 - side] = oy;
    }
    const char* names[2] = {"Blue", "Red"};
    for (int side = 0; side < 2; ++side) {
        tools::MagnifierWindow::Target target;
        const geometry::ImageFrame& frame = frames[side];
        QString caption = QString::fromLatin1(names[side]);
        // A lens with no point, no valid frame or a non-finite coordinate is sent with only its
        // side's name as caption.
        if (at[side] && frame.valid() && std::isfinite(x[side]) && std::isfinite(y[side])) {
            target.shown = true;
            target.x = frame.pixelX(x[side]);
            target.y = frame.pixelY(y[side]);
            target.pair = pair ? components_->editing.selected() : -1;
            // Coordinates are given to two decimals, so a point at pixel 12.5, 40 reads "Blue —
            // 12.50, 40.00 px".
            caption += QStringLiteral(" — %1, %2 px").arg(target.x, 0, 'f', 2).arg(target.y, 0, 'f', 2);
            // Pairs are numbered from one for the user, so index 0 shows as pair 1.
            if (pair) caption += QStringLiteral(" (pair %1)").arg(components_->editing.selected() + 1);
            const auto pixels = originalPixels(side);
            // The note appears only after a failed read; a read still in progress returns no
            // pixels but adds no text.
            if (!pixels && components_->originals.failed(side)) caption += QStringLiteral(": the original file cannot be read");
        }
        target.caption = caption;
        components_->magnifier->showTarget(side, target);
    }
}

std::shared_ptr<fullres::OriginalPixels> WindowOverlay::originalPixels(int side) {
    const render::KeptImage* image = ShownImage(*this, side);
    if (!image || image->path.isEmpty()) return nullptr;
    bool started = false;
    auto pixels = components_->originals.of(side, image->path, image->orientation, image->width, image->height, &started);
    // The timer set up by watchOriginalPixels polls until the read ends and then refreshes the
    // lenses.
    if (started) components_->originalsTimer.reset();  // the lenses show the pixels once read
    return pixels;
}

void WindowOverlay::waitForOriginalPixels() {
    for (int side = 0; side < 2; ++side) originalPixels(side);
    // Both sides were asked for just above, so after the wait the update below can find their
    // pixels.
    components_->originals.wait();
    updateMagnifier();
}
