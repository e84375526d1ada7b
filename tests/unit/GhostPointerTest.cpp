/*
 * Checks that CanvasTools draws a ghost pointer on the other canvas at the point the mapping
 * gives, reports where the previous block must be restored, restores without drawing on leaving,
 * and leaves the ghost alone on presses and drags.
 */
#include <gtest/gtest.h>

#include "geometry/Transform.h"
#include "interaction/CanvasTools.h"

using interaction::AlignmentPoints;
using interaction::CanvasTools;
using interaction::Context;
using interaction::LineStore;
using interaction::Outcome;

TEST(GhostPointer, FollowsThroughTheTransformOnePixelUpAndLeftAndErasesTheOldBlock) {
    AlignmentPoints points;
    LineStore lines;
    CanvasTools tools{points, lines};
    Context context;
    context.mode = interaction::Navigate;
    context.canvasSize = 512;
    geometry::ParameterVector v = geometry::DefaultParameters;
    v[geometry::OffsetV] = 10;  // the red image sits a tenth further right
    context.mapping = geometry::MappingOf(v);

    // A move over canvas 0 at (100, 200); nothing has been drawn yet, so the restore is at (0, 0).
    const Outcome first = tools.mouseMove(0, 100, 200, context);
    ASSERT_TRUE(first.restore && first.ghost);
    EXPECT_EQ(first.restore->side, 1);
    EXPECT_EQ(first.restore->left, 0);  // the first restore is at (0, 0)
    EXPECT_EQ(first.restore->top, 0);
    double x = 100 / 512.0, y = 200 / 512.0;
    geometry::AnyShift(v, x, y, 0, true);
    EXPECT_EQ(first.ghost->side, 1);
    // The ghost sits one pixel left of the mapped x, truncated; top is 199 because this offset
    // moves only x.
    EXPECT_EQ(first.ghost->left, static_cast<int>(x * 512 - 1.0));
    EXPECT_EQ(first.ghost->top, 199);
    EXPECT_NE(first.ghost->left, 99);

    const Outcome second = tools.mouseMove(1, 10, 20, context);  // now over the red canvas
    EXPECT_EQ(second.restore->side, 0);
    // The restore reuses the left and top of the ghost drawn by the previous move.
    EXPECT_EQ(second.restore->left, first.ghost->left);
    EXPECT_EQ(second.restore->top, first.ghost->top);

    // Leaving the canvas restores the last ghost block, draws none and resets the cursor in every
    // mode.
    for (int mode : {interaction::DefineAlignment, interaction::DrawLines, interaction::Navigate}) {
        context.mode = mode;
        const Outcome exit = tools.mouseExit(1);
        ASSERT_TRUE(exit.restore);
        EXPECT_FALSE(exit.ghost);
        EXPECT_EQ(exit.restore->side, 0);
        EXPECT_EQ(exit.restore->left, second.ghost->left);
        EXPECT_EQ(exit.cursor, framework::MouseCursor::StandardPointer);
    }
    // Recorded so the check below can show that a press and a drag leave the stored position
    // unchanged.
    const double lastX = tools.ghost.GhostCursorPreviousX;
    EXPECT_FALSE(tools.mouseDown(1, 10, 20, context).takesPress);
    EXPECT_FALSE(tools.mouseDrag(1, 30, 30, context).ghost);
    EXPECT_EQ(tools.ghost.GhostCursorPreviousX, lastX) << "presses and drags leave the ghost";
}
