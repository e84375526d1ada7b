#include <gtest/gtest.h>

#include "render/CanvasViews.h"

// The canvas views as a state of their own: overlay and difference exclude each other, the blink
// shows the other image alone and opaque, and each change says whether anything changed.
TEST(CanvasViewState, OverlayAndDifferenceExcludeEachOtherAndTheBlinkShowsTheOtherImageAlone) {
    render::CanvasViews views;
    EXPECT_FALSE(views.extrasShown());
    EXPECT_FALSE(views.showsOtherImage());

    EXPECT_TRUE(views.setOverlay(true));
    EXPECT_FALSE(views.setOverlay(true)) << "no change";
    EXPECT_EQ(views.kind(), render::OverlayLook::Blend);
    views.setLook(0.3, 25);
    EXPECT_EQ(views.opacity(), 0.3);
    EXPECT_TRUE(views.fitsWhileDragging());

    EXPECT_TRUE(views.setDifference(true));
    EXPECT_FALSE(views.overlay()) << "the difference replaces the overlay";
    EXPECT_EQ(views.kind(), render::OverlayLook::Difference);
    EXPECT_TRUE(views.setOverlay(true));
    EXPECT_FALSE(views.difference()) << "and the other way";

    EXPECT_TRUE(views.setBlink(true));
    EXPECT_EQ(views.kind(), render::OverlayLook::Blend);
    EXPECT_EQ(views.opacity(), 1.0);
    EXPECT_TRUE(views.setOverlay(false));
    EXPECT_TRUE(views.showsOtherImage()) << "the blink alone";
    EXPECT_FALSE(views.fitsWhileDragging());
    EXPECT_TRUE(views.setBlink(false));
    EXPECT_FALSE(views.extrasShown());

    EXPECT_TRUE(views.setArrows(true));
    EXPECT_TRUE(views.extrasShown());
    EXPECT_FALSE(views.showsOtherImage());
}

// A canvas's scene dressed in the views: the other image laid as chosen (opaque while blinking),
// nothing laid without an image to lay, and the arrows with their magnification.
TEST(CanvasViewState, DressesAScene) {
    render::CanvasViews views;
    views.setLook(0.3, 25);
    const QImage other(8, 8, QImage::Format_RGB32);
    const QRectF at(2, 3, 8, 8);
    struct Case {
        const char* name;
        bool overlay, difference, blink, arrows, image;
        render::OverlayLook::Kind kind;
        double opacity;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, true, render::OverlayLook::Off, 0.5},
        {"overlay", true, false, false, false, true, render::OverlayLook::Blend, 0.3},
        {"difference and arrows", false, true, false, true, true, render::OverlayLook::Difference, 0.3},
        {"blink over the difference", false, true, true, false, true, render::OverlayLook::Blend, 1.0},
        {"overlay without an image", true, false, false, true, false, render::OverlayLook::Off, 0.5},
    };
    for (const Case& c : cases) {
        views.setOverlay(c.overlay);
        views.setDifference(c.difference);
        views.setBlink(c.blink);
        views.setArrows(c.arrows);
        render::CanvasScene scene;
        views.dress(scene, c.image ? &other : nullptr, at);
        EXPECT_EQ(scene.overlay.kind, c.kind) << c.name;
        EXPECT_EQ(scene.overlay.opacity, c.opacity) << c.name;
        EXPECT_EQ(scene.overlay.image, c.kind == render::OverlayLook::Off ? nullptr : &other) << c.name;
        if (c.kind != render::OverlayLook::Off) {
            EXPECT_EQ(scene.overlay.at, at) << c.name;
        }
        EXPECT_EQ(scene.arrows.shown, c.arrows) << c.name;
        EXPECT_EQ(scene.arrows.magnification, 25) << c.name;
    }
}
