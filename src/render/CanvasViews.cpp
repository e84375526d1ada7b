/*
 * Switches the canvas views on and off, each setter returning whether any flag changed so the
 * caller can decide to repaint. Turning overlay or difference on clears the other. dress copies
 * the current state into a scene just before painting.
 */
#include "render/CanvasViews.h"

namespace render {

namespace {
bool Set(bool& flag, bool on) {
    const bool changed = flag != on;
    flag = on;
    return changed;
}
}  // namespace

bool CanvasViews::setOverlay(bool on) {
    const bool changed = Set(overlay_, on);
    // Difference is cleared only when overlay goes on. The result is true if either flag changed:
    // for example, overlay already on while difference was on still reports true.
    return (on && Set(difference_, false)) || changed;
}

bool CanvasViews::setDifference(bool on) {
    const bool changed = Set(difference_, on);
    return (on && Set(overlay_, false)) || changed;
}

bool CanvasViews::setArrows(bool on) { return Set(arrows_, on); }

bool CanvasViews::set(View view, bool on) {
    switch (view) {
    case Overlay: return setOverlay(on);
    case Difference: return setDifference(on);
    case Arrows: return setArrows(on);
    case Blink: return setBlink(on);
    }
    return false;
}

void CanvasViews::dress(CanvasScene& scene, const QImage* other, const QRectF& at) const {
    // When nothing is shown or other is null, the overlay fields are left untouched, so a scene
    // that starts Off stays Off.
    if (showsOtherImage() && other) {
        scene.overlay.kind = kind();
        scene.overlay.opacity = opacity();
        scene.overlay.image = other;
        scene.overlay.at = at;
    }
    scene.arrows.shown = arrows_;
    scene.arrows.magnification = magnification_;
}
bool CanvasViews::setBlink(bool on) { return Set(blink_, on); }

}  // namespace render
