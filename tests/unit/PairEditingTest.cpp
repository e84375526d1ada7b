#include <gtest/gtest.h>

#include "interaction/PairEditing.h"

// Editing pairs as steps, without a window: a step is recorded only when something changed; undo
// first makes a pending change a step of its own; the selection never names a pair that went.

namespace {
interaction::PairSnapshot With(double x) {
    interaction::PairSnapshot s;
    s.x = {std::vector<double>{x}, std::vector<double>{x}};
    s.y = s.x;
    return s;
}
}  // namespace

TEST(PairEditing, StepsAreRecordedOnlyWhenSomethingChangedAndUndoTakesAPendingChangeFirst) {
    interaction::PairEditing editing;
    editing.reset(With(0.1));
    EXPECT_FALSE(editing.commit(With(0.1))) << "nothing changed";
    EXPECT_TRUE(editing.commit(With(0.2)));
    EXPECT_EQ(editing.history().undoSteps(), 1u);

    // 0.3 shown but not yet a step (a typed parameter): undo makes it one, then goes back to 0.2.
    std::optional<interaction::PairSnapshot> back = editing.undo(With(0.3));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, With(0.2));
    back = editing.undo(*back);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, With(0.1));
    EXPECT_FALSE(editing.undo(*back));
    const std::optional<interaction::PairSnapshot> forward = editing.redo(With(0.1));
    ASSERT_TRUE(forward);
    EXPECT_EQ(*forward, With(0.2));
    EXPECT_FALSE(editing.commit(With(0.2))) << "where the redo left it is where the last step ends";

    editing.reset(With(0.5));
    EXPECT_FALSE(editing.history().canUndo());
}

TEST(PairEditing, TheSelectionNamesOnlyAPairThatExists) {
    interaction::AlignmentPoints points;
    points.add(0, 0.2, 0.2, *geometry::IdentityMapping());
    points.add(0, 0.4, 0.4, *geometry::IdentityMapping());
    interaction::PairEditing editing;
    editing.select(1, points);
    EXPECT_EQ(editing.selected(), 1);
    editing.select(5, points);
    EXPECT_EQ(editing.selected(), -1);
    editing.select(1, points);
    points.erase(1);
    editing.keepSelectionValid(points);
    EXPECT_EQ(editing.selected(), -1);
}

TEST(PairEditing, StepsAreTakenFromTheWorkAndUndoShowsThemBackInIt) {
    interaction::PairSnapshot work = With(0.1);  // the pairs as the window holds them
    int shown = 0;
    interaction::PairEditing editing;
    editing.current = [&] { return work; };
    editing.show = [&](const interaction::PairSnapshot& s) {
        work = s;
        ++shown;
    };
    editing.startAfresh();
    work = With(0.2);  // a drag: no step until it ends
    work = With(0.3);
    EXPECT_TRUE(editing.endStep()) << "the drag's end: one step";
    EXPECT_FALSE(editing.endStep()) << "nothing changed since";
    EXPECT_EQ(editing.history().undoSteps(), 1u);
    ASSERT_TRUE(editing.undoStep());
    EXPECT_EQ(work, With(0.1)) << "back to before the drag, not to its middle";
    EXPECT_FALSE(editing.undoStep());
    ASSERT_TRUE(editing.redoStep());
    EXPECT_EQ(work, With(0.3));
    EXPECT_FALSE(editing.redoStep());
    EXPECT_EQ(shown, 2);
}
