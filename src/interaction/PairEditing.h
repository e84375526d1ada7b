#pragma once
#include <functional>
#include <optional>

#include "interaction/AlignmentPoints.h"
#include "interaction/PairHistory.h"

namespace interaction {

// Editing the pairs as steps: the undo history, the state the last step ended in, and the pair
// selected (ringed on both canvases, shown in the magnifier). A step ends when an edit is over: a
// press on a canvas released, a pair left out, put back or deleted in the table, a point settled
// in the magnifier, a fit asked for, a parameter taken, the pairs cleared or imported. Whatever
// changed since the last end becomes one step; a drag or a lens held is part of the step its end
// closes.
class PairEditing {
public:
    // Where the pairs and their fitted parameters are edited: their state now, and an earlier
    // state shown again. Set before the steps below are used.
    std::function<PairSnapshot()> current;
    std::function<void(const PairSnapshot&)> show;

    // An edit is over: what changed since the last step is one (nothing changed: none).
    bool endStep() { return commit(current()); }
    // A new alignment: nothing to undo.
    void startAfresh() { reset(current()); }
    // The state before the last step shown again (a change not yet a step becomes one first),
    // and the step undone done again. False: nothing to undo or redo.
    bool undoStep();
    bool redoStep();

    // The same with the state given: a step ending at `now`, recorded when it differs from where
    // the last step ended.
    bool commit(PairSnapshot now);
    // Starts afresh at `now` (a new alignment): nothing to undo.
    void reset(PairSnapshot now);
    // The state to show instead of `now`, which is first made a step of its own when it was not
    // (a typed parameter); none when there is nothing to undo or redo. The state returned is
    // where the last step now ends.
    std::optional<PairSnapshot> undo(PairSnapshot now);
    std::optional<PairSnapshot> redo(PairSnapshot now);

    int selected() const { return selected_; }
    // A pair to ring, or -1; a pair that does not exist selects none.
    void select(int pair, const AlignmentPoints& points) { selected_ = points.exists(pair) ? pair : -1; }
    // After the pairs changed: a selected pair that went is no longer selected.
    void keepSelectionValid(const AlignmentPoints& points) {
        if (!points.exists(selected_)) selected_ = -1;
    }

    PairHistory& history() { return history_; }

private:
    PairHistory history_;
    PairSnapshot committed_;
    int selected_ = -1;
};

}  // namespace interaction
