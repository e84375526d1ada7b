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
    commit(now);
    std::optional<PairSnapshot> back = history_.undo(std::move(now));
    if (back) committed_ = *back;
    return back;
}

std::optional<PairSnapshot> PairEditing::redo(PairSnapshot now) {
    std::optional<PairSnapshot> forward = history_.redo(std::move(now));
    if (forward) committed_ = *forward;
    return forward;
}

}  // namespace interaction
