#pragma once

#include "render/CanvasPainter.h"

namespace render {

// What the canvases show beyond their plain painting, as one small state that painting reads:
// the other image laid over each canvas (blended, or as a difference; overlay and difference
// exclude each other), the residual arrows, and the blink (the other image alone, while a key is
// held). All off at first.
class CanvasViews {
public:
    enum View { Overlay, Difference, Arrows, Blink };
    // Each returns whether anything changed.
    bool set(View view, bool on);
    bool setOverlay(bool on);
    bool setDifference(bool on);
    bool setArrows(bool on);
    bool setBlink(bool on);

    bool overlay() const { return overlay_; }
    bool difference() const { return difference_; }
    bool arrows() const { return arrows_; }
    bool blink() const { return blink_; }
    // Anything beyond the plain painting.
    bool extrasShown() const { return overlay_ || difference_ || arrows_ || blink_; }
    // The other image is laid over each canvas.
    bool showsOtherImage() const { return overlay_ || difference_ || blink_; }
    // A dragged point refits as it moves (with Auto Fit), so that the overlay shows its effect.
    bool fitsWhileDragging() const { return overlay_ || difference_; }
    // How the other image is laid: the blink shows it alone, opaque; else the chosen look.
    OverlayLook::Kind kind() const { return difference_ && !blink_ ? OverlayLook::Difference : OverlayLook::Blend; }
    double opacity() const { return blink_ ? 1.0 : opacity_; }

    // The chosen look: the overlay's opacity (0 to 1) and how much the arrows are lengthened.
    void setLook(double opacity, double magnification) { opacity_ = opacity, magnification_ = magnification; }
    // Dresses a canvas's scene in the views: the other image (`other`, lying on `at` of its own
    // canvas; null: none shown) laid over it, and the arrows.
    void dress(CanvasScene& scene, const QImage* other, const QRectF& at) const;

private:
    bool overlay_ = false, difference_ = false, arrows_ = false, blink_ = false;
    double opacity_ = 0.5, magnification_ = 10;
};

}  // namespace render
