/*
 * Tests AlignmentPoints and PairHistory. Adding a pair on one side places its partner through a
 * mapping, and a partner the mapping sends outside or nowhere is put inside and marked. Used flags
 * pick the pairs that take part in the fit and follow their pairs when one is erased. PairHistory
 * undoes and redoes snapshots within a bound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "interaction/AlignmentPoints.h"
#include "interaction/PairHistory.h"

TEST(Pairs, APartnerTheTransformPutsOutsideOrNowhereIsPlacedInsideAndMarked) {
    struct Case {
        const char* name;
        int parameter;
        double value;
        double partnerX, partnerY;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A partner the mapping sends past an edge is clamped to it; here offset 500 gives x 1.0 and
    // offset -80 gives y 0.0. A non-finite result puts the partner at the centre (0.5, 0.5). Every
    // case but "inside" is marked with placedSide 1.
    const Case cases[] = {
        {"inside", geometry::OffsetV, 10, 0.4, 0.5},
        {"far right", geometry::OffsetV, 500, 1.0, 0.5},
        {"above", geometry::OffsetH, -80, 0.3, 0.0},
        {"huge", geometry::OffsetV, 1e12, 1.0, 0.5},
        {"not finite (typed 1e400)", geometry::BScaleH, inf, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        interaction::AlignmentPoints points;
        geometry::ParameterVector v = geometry::DefaultParameters;
        v[c.parameter] = c.value;
        // The point is added on side 0 at (0.3, 0.5); add returns the new pair's index.
        const int k = points.add(0, 0.3, 0.5, geometry::ParameterMapping(v));
        EXPECT_DOUBLE_EQ(points.PointBRx[1][k], c.partnerX) << c.name;
        EXPECT_DOUBLE_EQ(points.PointBRy[1][k], c.partnerY) << c.name;
        const bool placed = std::string(c.name) != "inside";
        EXPECT_EQ(points.state(k).placedSide, placed ? 1 : -1) << c.name;
        // Moving the other point keeps the mark; moving the placed one clears it.
        points.move(0, k, 0.2, 0.2);
        EXPECT_EQ(points.state(k).needsAttention(), placed) << c.name;
        points.move(1, k, 0.6, 0.6);
        EXPECT_FALSE(points.state(k).needsAttention()) << c.name;
    }
}

TEST(Pairs, UsedPairsAreThoseTakingPartInTheFit) {
    interaction::AlignmentPoints points;
    for (int k = 0; k < 4; ++k) points.add(0, 0.1 * k, 0.2, *geometry::IdentityMapping());
    points.setUsed(1, false);
    // An index with no pair is ignored, so three of the four pairs stay used.
    points.setUsed(9, false);  // no such pair: nothing happens
    EXPECT_EQ(points.usedCount(), 3);
    const interaction::UsedPairs used = points.usedPairs();
    // The view holds only used pairs, so its entry 1 is pair 2, whose blue x is 0.2.
    EXPECT_EQ(used.index, (std::vector<int>{0, 2, 3}));
    EXPECT_DOUBLE_EQ(used.view().blueX[1], 0.2);
    // After erasing pair 0, the unused pair 1 becomes pair 0 and keeps its flag.
    points.erase(0);  // the flags follow their pairs
    EXPECT_FALSE(points.state(0).used);
    EXPECT_TRUE(points.state(1).used);
}

TEST(Pairs, HistoryUndoesAndRedoesWithinItsBound) {
    // At most three undo steps are kept.
    interaction::PairHistory history(3);
    auto state = [](double x) {
        interaction::PairSnapshot s;
        s.x[0] = {x};
        return s;
    };
    // record takes the state before each step, so five records keep only those from states 2, 3
    // and 4.
    for (int i = 0; i < 5; ++i) history.record(state(i));  // steps from states 0..4, now at 5
    EXPECT_EQ(history.undoSteps(), 3u);                     // the oldest went
    // undo takes the current state, keeps it for redo and returns the one before.
    EXPECT_EQ(history.undo(state(5))->x[0][0], 4);
    EXPECT_EQ(history.undo(state(4))->x[0][0], 3);
    EXPECT_EQ(history.redo(state(3))->x[0][0], 4);
    history.record(state(4));  // a new step: nothing left to redo
    EXPECT_FALSE(history.canRedo());
    // Undo now runs 4, 3, 2 and then nothing; the bound still drops state 1 and older.
    EXPECT_EQ(history.undo(state(9))->x[0][0], 4);
    EXPECT_EQ(history.undo(state(4))->x[0][0], 3);
    EXPECT_EQ(history.undo(state(3))->x[0][0], 2);
    EXPECT_FALSE(history.undo(state(2)));
}
