/*
 * committed_ holds the state the last step ended in. A commit pushes that old ending into the
 * history as a step's start. Undo and redo move committed_ to the state they hand back, so later
 * commits compare against what is shown.
 */
#include "interaction/PairEditing.h"

namespace interaction {

bool PairEditing::commit(PairSnapshot now) {
    if (now == committed_) return false;
    history_.record(std::move(committed_));
    committed_ = std::move(now);
    return true;
}

void PairEditing::reset(PairSnapshot now) {
    history_.clear();
    committed_ = std::move(now);
}

std::optional<PairSnapshot> PairEditing::undo(PairSnapshot now) {
    // Commits first so that an edit not yet ended becomes a step and can itself be undone.
    commit(now);
    std::optional<PairSnapshot> back = history_.undo(std::move(now));
    // With nothing to undo, committed_ keeps the state just committed.
    if (back) committed_ = *back;
    return back;
}

std::optional<PairSnapshot> PairEditing::redo(PairSnapshot now) {
    std::optional<PairSnapshot> forward = history_.redo(std::move(now));
    if (forward) committed_ = *forward;
    return forward;
}

bool PairEditing::undoStep() {
    const std::optional<PairSnapshot> back = undo(current());
    if (back) show(*back);
    return back.has_value();
}

bool PairEditing::redoStep() {
    const std::optional<PairSnapshot> forward = redo(current());
    if (forward) show(*forward);
    return forward.has_value();
}

}  // namespace interaction
