#pragma once
#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "geometry/ChosenModel.h"
#include "geometry/Parameters.h"
#include "interaction/AlignmentPoints.h"

namespace interaction {

// The pairs and the parameters fitted to them, as one undoable step leaves them.
struct PairSnapshot {
    std::array<std::vector<double>, 2> x, y;
    std::vector<PairState> states;
    geometry::ParameterVector parameters = geometry::DefaultParameters;
    std::string fitResult;  // the fit's read-out beside the parameters
    geometry::ChosenModel model;

    friend bool operator==(const PairSnapshot&, const PairSnapshot&) = default;
};

// Undo and redo of pair changes, as snapshots: the pairs are small, so keeping whole states is
// simpler than inverting each kind of edit, and it cannot drift from the store. Bounded: the
// oldest steps go first.
class PairHistory {
public:
    static constexpr std::size_t DefaultLimit = 200;
    explicit PairHistory(std::size_t limit = DefaultLimit) : limit_(limit) {}

    // A step was made: `before` is the state it started from. Whatever could be redone is gone.
    void record(PairSnapshot before);
    // The state to go back to from `current`, which becomes redoable; none when nothing is left.
    std::optional<PairSnapshot> undo(PairSnapshot current);
    std::optional<PairSnapshot> redo(PairSnapshot current);
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    std::size_t undoSteps() const { return undo_.size(); }
    void clear();

private:
    std::size_t limit_;
    std::deque<PairSnapshot> undo_, redo_;
};

}  // namespace interaction
