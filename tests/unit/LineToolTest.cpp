/*
 * Tests the line tool by driving CanvasTools with press, drag and release on one side and checking
 * what LineStore records there. A stroke records a start segment whose two ends are the pressed
 * point, with last field 1.0. Each later new position adds a segment from the previous point, with
 * last field 0.0. BRCount holds the index of the last segment, so it is -1 on an empty side, and
 * undoStroke removes the newest stroke whole. In the default context, pixels become fractions of
 * 256, so 64 becomes 0.25.
 */
#include <gtest/gtest.h>

#include "geometry/Transform.h"
#include "interaction/CanvasTools.h"

using interaction::AlignmentPoints;
using interaction::CanvasTools;
using interaction::Context;
using interaction::LineStore;
using interaction::Outcome;

namespace {

class LineToolTest : public testing::Test {
protected:
    // Every test draws lines unless it changes the context itself.
    LineToolTest() { context.mode = interaction::DrawLines; }

    AlignmentPoints points;
    LineStore lines;
    // Members are built in declaration order, so points and lines exist before tools takes them.
    CanvasTools tools{points, lines};
    Context context;

    // A stroke through the given pixels on `side`.
    void stroke(int side, std::initializer_list<std::pair<int, int>> path) {
        // The path must not be empty: its first pixel is the press, the rest are drags, and the
        // release repeats the last pixel so that it adds nothing.
        auto p = path.begin();
        tools.mouseDown(side, p->first, p->second, context);
        for (++p; p != path.end(); ++p) tools.mouseDrag(side, p->first, p->second, context);
        tools.mouseUp(side, path.end()[-1].first, path.end()[-1].second, context);
    }
};

}  // namespace

TEST_F(LineToolTest, PressWithoutMovementLeavesAOnePointStrokeThatUndoRemoves) {
    const Outcome press = tools.mouseDown(0, 64, 32, context);
    EXPECT_TRUE(press.takesPress);
    ASSERT_TRUE(press.segment);
    EXPECT_EQ(press.segment->side, 0);
    EXPECT_EQ(press.segment->n, 0);
    EXPECT_EQ(press.linesBegun, 0);
    // Releasing where the press was adds no segment, so only the start segment at index 0 stays.
    EXPECT_FALSE(tools.mouseUp(0, 64, 32, context).segment);
    EXPECT_EQ(lines.BRCount[0], 0);
    // Pixel (64, 32) over 256 gives (0.25, 0.125); both ends coincide, and 1.0 marks the start of
    // a stroke.
    EXPECT_EQ(lines.BRLines[0][0], (geometry::Segment{0.25, 0.125, 0.25, 0.125, 1.0}));

    EXPECT_TRUE(lines.undoStroke(0));
    EXPECT_EQ(lines.BRCount[0], -1);
    // With the side empty again there is nothing to undo, and the call reports false.
    EXPECT_FALSE(lines.undoStroke(0));
}

TEST_F(LineToolTest, ReversedDrawingIsAnchoredInTheOtherImageAtMappedPositions) {
    // Drawing on side 0 is recorded on side 1, through the mapping set below.
    context.drawReversed = true;
    geometry::ParameterVector v = geometry::DefaultParameters;
    // A 30-degree turn makes the mapped points differ from the drawn ones.
    v[geometry::RRotate] = 30;
    context.mapping = geometry::MappingOf(v);
    stroke(0, {{10, 20}, {30, 40}});
    EXPECT_EQ(lines.BRCount[0], -1);
    ASSERT_EQ(lines.BRCount[1], 1);
    double x1 = 10 / 256.0, y1 = 20 / 256.0, x2 = 30 / 256.0, y2 = 40 / 256.0;
    // The expected points are the drawn fractions sent from side 0 through AnyShift, as the tool
    // must place them.
    geometry::AnyShift(v, x1, y1, 0, true);
    geometry::AnyShift(v, x2, y2, 0, true);
    EXPECT_EQ(lines.BRLines[1][0], (geometry::Segment{x1, y1, x1, y1, 1.0}));
    EXPECT_EQ(lines.BRLines[1][1], (geometry::Segment{x1, y1, x2, y2, 0.0}));
}

TEST_F(LineToolTest, UndoRemovesOnlyTheLastStroke) {
    // The first stroke takes indices 0 to 2 (start plus two drags) and the second takes 3 and 4,
    // so undo goes back to 2.
    stroke(1, {{10, 10}, {20, 20}, {30, 10}});
    stroke(1, {{100, 100}, {120, 100}});
    ASSERT_EQ(lines.BRCount[1], 4);
    lines.undoStroke(1);
    EXPECT_EQ(lines.BRCount[1], 2);
    lines.undoStroke(1);
    EXPECT_EQ(lines.BRCount[1], -1);
}

TEST_F(LineToolTest, DragsAtTheLastRecordedPositionAddNothing) {
    tools.mouseDown(0, 50, 50, context);
    // A drag to the point just recorded is skipped, and so is a repeat of a drag point.
    EXPECT_FALSE(tools.mouseDrag(0, 50, 50, context).segment);
    EXPECT_TRUE(tools.mouseDrag(0, 51, 50, context).segment);
    EXPECT_FALSE(tools.mouseDrag(0, 51, 50, context).segment);
    EXPECT_EQ(lines.BRCount[0], 1);
}

TEST_F(LineToolTest, StrokeLeavingTheCanvasKeepsRecording) {
    // Pixels past 0..255 on either edge are stored unclamped, for example 300 / 256 and -40 / 256.
    stroke(0, {{250, 10}, {300, -40}, {-12, 600}});
    ASSERT_EQ(lines.BRCount[0], 2);
    EXPECT_EQ(lines.BRLines[0][1][2], 300 / 256.0);
    EXPECT_EQ(lines.BRLines[0][1][3], -40 / 256.0);
    EXPECT_EQ(lines.BRLines[0][2][2], -12 / 256.0);
}

TEST_F(LineToolTest, AFullSideRecordsNothingUntilUndoMakesRoom) {
    tools.mouseDown(0, 0, 0, context);
    // The pixels (i % 200, i / 200) never repeat the previous one, so each drag records exactly
    // one segment.
    for (int i = 1; i <= LineStore::MaxSegmentIndex; ++i) tools.mouseDrag(0, i % 200, i / 200, context);
    ASSERT_EQ(lines.BRCount[0], LineStore::MaxSegmentIndex);  // 10001 segments

    const double lastX = tools.lineTool.DrawX;
    EXPECT_FALSE(tools.mouseDrag(0, 255, 255, context).segment);
    EXPECT_EQ(tools.lineTool.DrawX, lastX) << "a refused drag keeps the last recorded point";
    // On a full side the press is still taken, but it neither records nor begins a line.
    const Outcome press = tools.mouseDown(0, 5, 5, context);
    EXPECT_TRUE(press.takesPress);
    EXPECT_FALSE(press.segment);
    EXPECT_FALSE(press.linesBegun);
    EXPECT_EQ(lines.BRCount[0], LineStore::MaxSegmentIndex);

    tools.mouseDown(1, 5, 5, context);  // the other side still records
    EXPECT_EQ(lines.BRCount[1], 0);

    // The drags all belong to one stroke, so one undo empties the side and recording resumes.
    lines.undoStroke(0);  // the one long stroke goes
    EXPECT_EQ(lines.BRCount[0], -1);
    stroke(0, {{1, 1}, {2, 2}});
    EXPECT_EQ(lines.BRCount[0], 1);
}
