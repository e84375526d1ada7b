/*
 * Keeps two stacks of snapshots. Undo and redo each pop one stack and push the state being left
 * onto the other, so an undo followed by a redo returns to the same state.
 */
#include "interaction/PairHistory.h"

namespace interaction {

void PairHistory::record(PairSnapshot before) {
    undo_.push_back(std::move(before));
    // The 201st step at the default limit drops the oldest one. A new step also discards every
    // redo.
    if (undo_.size() > limit_) undo_.pop_front();
    redo_.clear();
}

std::optional<PairSnapshot> PairHistory::undo(PairSnapshot current) {
    if (undo_.empty()) return std::nullopt;
    PairSnapshot back = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(std::move(current));
    return back;
}

std::optional<PairSnapshot> PairHistory::redo(PairSnapshot current) {
    if (redo_.empty()) return std::nullopt;
    PairSnapshot forward = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(std::move(current));
    return forward;
}

void PairHistory::clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace interaction
