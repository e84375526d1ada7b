/*
 * Drives interaction::CanvasTools through presses, drags, releases, moves and exits on a canvas
 * side, 0 blue or 1 red. Each test then inspects the AlignmentPoints store it edits and the
 * Outcome each call returns. A click at pixel X is stored as the canvas fraction (X + 0.5) / size.
 * upperBound gives the highest pair index, −1 when there are none. The tests cover hover state and
 * the hit radius, adding and deleting pairs, keeping the partner point mapped, and the per-call
 * flags for repaint, fit, cursor and delete notices.
 */
#include <gtest/gtest.h>

#include "geometry/Transform.h"
#include "interaction/CanvasTools.h"

using framework::MouseCursor;
using interaction::AlignmentPoints;
using interaction::CanvasTools;
using interaction::Context;
using interaction::LineStore;
using interaction::Outcome;

namespace {

// The canvas tools over their own pairs and lines, in "Define Alignment" at display size 256.
class PointToolTest : public testing::Test {
protected:
    AlignmentPoints points;
    LineStore lines;
    // The tools hold the fixture's points and lines, so each test reads the stores directly after
    // driving the tools.
    CanvasTools tools{points, lines};
    // Tests change mapping, canvasSize, autoFit and mode on this context before the calls that
    // should see them.
    Context context;

    // A click without movement: press and release at the same pixel.
    void click(int side, int X, int Y) {
        tools.mouseDown(side, X, Y, context);
        tools.mouseUp(side, X, Y, context);
    }
    // CursorIsNormal is false while a pair is under the pointer, so its negation reports hovering.
    bool hovering() const { return !tools.pointTool.CursorIsNormal; }
};

}  // namespace

// With a 10 rotation and an offset of 5, the blue partner of a red click must differ from the
// click. This shows the new blue point comes through the mapping rather than being copied.
TEST_F(PointToolTest, FirstPressAddsPairZeroWithItsPartnerMappedThroughTheTransform) {
    geometry::ParameterVector v = geometry::DefaultParameters;
    v[geometry::BRotate] = 10;
    v[geometry::OffsetV] = 5;
    context.mapping = geometry::MappingOf(v);
    const Outcome outcome = tools.mouseDown(1, 64, 192, context);

    EXPECT_TRUE(outcome.takesPress);
    EXPECT_EQ(outcome.cursor, MouseCursor::InvisibleCursor);
    // Both canvases repaint, because the press adds a point to each side.
    EXPECT_EQ(outcome.repaint, (std::array<bool, 2>{true, true}));
    ASSERT_EQ(points.upperBound(), 0);
    // A click stands for the centre of the canvas pixel pointed at.
    EXPECT_EQ(points.PointBRx[1][0], 64.5 / 256);
    EXPECT_EQ(points.PointBRy[1][0], 192.5 / 256);
    double x = 64.5 / 256, y = 192.5 / 256;
    // Repeats the tool's mapping of the red point into blue (side 1 through AnyShift) to get the
    // expected blue position.
    geometry::AnyShift(v, x, y, 1, true);
    EXPECT_EQ(points.PointBRx[0][0], x);
    EXPECT_EQ(points.PointBRy[0][0], y);
    EXPECT_NE(x, 64.5 / 256);
    // The pair just added is already the hovered one, so a drag can follow without another press.
    EXPECT_EQ(tools.pointTool.CursorNearPoint, 0);
    EXPECT_TRUE(hovering());
}

TEST_F(PointToolTest, EqualDistancesPickTheLowerPair) {
    // The exits between clicks drop the hover the previous click left, so each press starts with
    // no hovered pair.
    click(0, 100, 100);
    tools.mouseExit(0);
    click(0, 110, 100);
    tools.mouseExit(0);
    // At 105, both pairs (at 100 and 110) are 5 pixels away and the tie goes to pair 0. At 106,
    // pair 1 is 4 away against 6 for pair 0, so pair 1 wins.
    tools.mouseMove(0, 105, 100, context);  // 5 pixels from both
    EXPECT_TRUE(hovering());
    EXPECT_EQ(tools.pointTool.CursorNearPoint, 0);
    tools.mouseMove(0, 106, 100, context);
    EXPECT_EQ(tools.pointTool.CursorNearPoint, 1);
}

TEST_F(PointToolTest, HitRadiusIsTenPixelsAtEverySize) {
    // The point sits at a different canvas fraction at each size, but the radius stays in display
    // pixels.
    for (int size : {256, 512, 1024}) {
        SCOPED_TRACE(size);
        points.clear();
        tools.mouseExit(0);
        context.canvasSize = size;
        click(0, 100, 100);
        tools.mouseExit(0);

        Outcome outcome = tools.mouseMove(0, 109, 100, context);
        EXPECT_TRUE(hovering()) << "9 pixels away";
        EXPECT_EQ(outcome.cursor, MouseCursor::HandOpen);
        // The offset is 6 across and 8 down, and √(36 + 64) = 10. Only distances under 10 count as
        // near.
        outcome = tools.mouseMove(0, 106, 108, context);  // exactly 10 pixels: not near
        EXPECT_FALSE(hovering());
        EXPECT_EQ(outcome.cursor, MouseCursor::StandardPointer);
        outcome = tools.mouseMove(0, 110, 100, context);
        EXPECT_FALSE(hovering());
        EXPECT_FALSE(outcome.cursor) << "the cursor is set only when the state changes";
    }
}

TEST_F(PointToolTest, ReleaseOnTheEdgeKeepsThePairAndBeyondItDeletes) {
    struct Case {
        const char* name;
        int X, Y;
        bool kept;
    } cases[] = {
        {"right edge", 256, 100, true}, {"bottom edge", 100, 256, true}, {"corner", 0, 0, true},
        {"past right", 257, 100, false}, {"left", -1, 100, false},       {"above", 100, -1, false},
        {"below", 100, 257, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points.clear();
        // Clears the hover left by the previous case, so the press adds a fresh pair 0 instead of
        // grabbing.
        tools.pointTool.forgetHover();
        tools.mouseDown(0, 128, 128, context);
        tools.mouseDrag(0, c.X, c.Y, context);
        const Outcome outcome = tools.mouseUp(0, c.X, c.Y, context);
        EXPECT_TRUE(outcome.fit) << "Auto Fit runs on every release, also one that deletes";
        ASSERT_EQ(points.upperBound(), c.kept ? 0 : -1);
        if (c.kept) {
            EXPECT_EQ(points.PointBRx[0][0], (c.X + 0.5) / 256.0);
            EXPECT_EQ(outcome.cursor, MouseCursor::HandOpen);
        }
    }
}

TEST_F(PointToolTest, DragMovesOnlyThePointOnTheDraggedCanvas) {
    click(1, 50, 50);
    // Pixel 52 is 2 pixels from the pair at 50, inside the radius, so the press grabs the pair
    // instead of adding one.
    tools.mouseDown(1, 52, 50, context);  // grabs the hovered pair
    const Outcome drag = tools.mouseDrag(1, 300, -20, context);  // follows outside the canvas too
    ASSERT_TRUE(drag.moved);  // only the pressed canvas changes, where the point was and is
    EXPECT_EQ(drag.moved->pair, 0);
    EXPECT_EQ(drag.moved->fromX, (50 + 0.5) / 256.0);
    // During a drag, the change is reported through moved and no canvas is asked to repaint.
    EXPECT_EQ(drag.repaint, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(points.upperBound(), 0);
    EXPECT_EQ(points.PointBRx[1][0], (300 + 0.5) / 256.0);
    EXPECT_EQ(points.PointBRy[1][0], (-20 + 0.5) / 256.0);
    // Under the fixture's default mapping, the blue partner was placed at the same fraction as the
    // red click, and the drag leaves it there.
    EXPECT_EQ(points.PointBRx[0][0], (50 + 0.5) / 256.0);
    context.autoFit = false;
    const Outcome release = tools.mouseUp(1, 40, 60, context);
    EXPECT_FALSE(release.fit);
    EXPECT_EQ(release.repaint, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(points.PointBRx[1][0], (40 + 0.5) / 256.0);
}

TEST_F(PointToolTest, DeletingPairOneOfThreeRenumbersOnBothSides) {
    for (int X : {20, 120, 220}) {
        click(0, X, 20);
        tools.mouseExit(0);
    }
    // Moves the red point of pair 2 to 0.9, so after the renumbering the surviving pair can be
    // told apart by its red side.
    points.move(1, 2, 0.9, 0.9);
    tools.mouseMove(0, 120, 20, context);
    tools.mouseDown(0, 120, 20, context);
    // Releasing at −5 is off the canvas and deletes pair 1. Pair 2 must then become pair 1 on both
    // sides, with its blue 220.5 / 256 and red 0.9 kept together.
    tools.mouseUp(0, -5, 20, context);
    ASSERT_EQ(points.upperBound(), 1);
    EXPECT_EQ(points.PointBRx[0][1], (220 + 0.5) / 256.0);
    EXPECT_EQ(points.PointBRx[1][1], 0.9);
    EXPECT_EQ(points.PointBRx[0][0], (20 + 0.5) / 256.0);
}

TEST_F(PointToolTest, StaleHoverNeverAddressesAMissingPair) {
    click(0, 100, 100);  // hovering pair 0
    ASSERT_TRUE(hovering());
    points.clear();  // cleared by a shortcut while the pointer rests there
    // The hover still names pair 0, but the store is empty, so the drag must move nothing rather
    // than index a missing pair.
    EXPECT_FALSE(tools.mouseDrag(0, 10, 10, context).moved);
    tools.mouseUp(0, 10, 10, context);
    EXPECT_EQ(points.upperBound(), -1);

    tools.mouseDown(0, 30, 40, context);  // a press adds a pair instead of grabbing a gone one
    ASSERT_EQ(points.upperBound(), 0);
    EXPECT_EQ(points.PointBRx[0][0], (30 + 0.5) / 256.0);

    tools.mouseUp(0, -1, 40, context);  // the only pair deleted; the hover state still names it
    EXPECT_EQ(points.upperBound(), -1);
    tools.mouseDown(0, 70, 80, context);
    EXPECT_EQ(points.upperBound(), 0);
}

TEST_F(PointToolTest, NavigateTakesNoPressAndChangesNothing) {
    context.mode = interaction::Navigate;
    const Outcome press = tools.mouseDown(0, 10, 10, context);
    EXPECT_FALSE(press.takesPress);
    EXPECT_FALSE(press.cursor);
    EXPECT_EQ(points.upperBound(), -1);
    // BRCount of −1 on both sides means no line was started either.
    EXPECT_EQ(lines.BRCount, (std::array<int, 2>{-1, -1}));
}

// Before the release, a point dragged off its canvas shows that a release there deletes its
// pair, and shows it no more once back on the canvas.
TEST_F(PointToolTest, ADragOffTheCanvasSaysThatReleasingDeletes) {
    click(0, 100, 100);
    tools.mouseDown(0, 100, 100, context);
    Outcome drag = tools.mouseDrag(0, 200, 100, context);
    // Inside the canvas, releaseDeletes is left empty: there is nothing to announce.
    EXPECT_FALSE(drag.releaseDeletes);
    drag = tools.mouseDrag(0, 257, 100, context);
    ASSERT_TRUE(drag.releaseDeletes);
    EXPECT_TRUE(*drag.releaseDeletes);
    EXPECT_EQ(drag.deletesPair, 0);
    EXPECT_EQ(drag.cursor, MouseCursor::DeleteOnRelease);
    // The notice is only given when the answer changes, so a further drag off the canvas reports
    // nothing.
    EXPECT_FALSE(tools.mouseDrag(0, 300, -40, context).releaseDeletes) << "said once";
    drag = tools.mouseDrag(0, 256, 100, context);  // on the edge: a release keeps it
    ASSERT_TRUE(drag.releaseDeletes);
    EXPECT_FALSE(*drag.releaseDeletes);
    EXPECT_EQ(drag.cursor, MouseCursor::InvisibleCursor);
    tools.mouseDrag(0, -3, 100, context);
    // The release at −3 is off the canvas and deletes the pair. Its notice is false because, after
    // the release, there is no longer a pending delete to show.
    const Outcome release = tools.mouseUp(0, -3, 100, context);
    ASSERT_TRUE(release.releaseDeletes);
    EXPECT_FALSE(*release.releaseDeletes) << "the notice goes with the release";
    EXPECT_EQ(points.upperBound(), -1);
}
