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
    EXPECT_EQ(views.opacity(0.3), 0.3);
    EXPECT_TRUE(views.fitsWhileDragging());

    EXPECT_TRUE(views.setDifference(true));
    EXPECT_FALSE(views.overlay()) << "the difference replaces the overlay";
    EXPECT_EQ(views.kind(), render::OverlayLook::Difference);
    EXPECT_TRUE(views.setOverlay(true));
    EXPECT_FALSE(views.difference()) << "and the other way";

    EXPECT_TRUE(views.setBlink(true));
    EXPECT_EQ(views.kind(), render::OverlayLook::Blend);
    EXPECT_EQ(views.opacity(0.3), 1.0);
    EXPECT_TRUE(views.setOverlay(false));
    EXPECT_TRUE(views.showsOtherImage()) << "the blink alone";
    EXPECT_FALSE(views.fitsWhileDragging());
    EXPECT_TRUE(views.setBlink(false));
    EXPECT_FALSE(views.extrasShown());

    EXPECT_TRUE(views.setArrows(true));
    EXPECT_TRUE(views.extrasShown());
    EXPECT_FALSE(views.showsOtherImage());
}
