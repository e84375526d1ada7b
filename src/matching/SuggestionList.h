#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "matching/SuggestedPairs.h"

namespace matching {

// The suggestions not yet accepted or rejected, best first: the row selected in their list, and
// each side's points in columns, kept in step for the canvases to draw them without copying.
class SuggestionList {
public:
    // A new run's (or none: cleared); nothing selected, no rejection to undo.
    void assign(std::vector<Suggestion> suggestions);
    // Takes `rows` off the list (repeated and missing rows ignored) and returns them in row order;
    // nothing is selected after. Accepted ones are pairs now: what was rejected before them can no
    // longer be put back in its place, and is forgotten.
    std::vector<Suggestion> take(std::vector<int> rows);
    // Takes `rows` off the list as rejected, undoably; false when none of them is there.
    bool reject(std::vector<int> rows);
    // Puts the last rejection back where it was; false when there is none.
    bool undoReject();
    bool canUndoReject() const { return !beforeRejections_.empty(); }
    // Rows `first` to the end.
    std::vector<int> rowsFrom(std::size_t first) const;

    void select(int row) { selected_ = row; }  // -1: none
    int selected() const { return selected_; }
    std::size_t size() const { return list_.size(); }
    std::vector<Suggestion>::const_iterator begin() const { return list_.begin(); }
    std::vector<Suggestion>::const_iterator end() const { return list_.end(); }
    std::span<const double> x(int side) const { return x_[side]; }  // canvas fractions
    std::span<const double> y(int side) const { return y_[side]; }

private:
    std::vector<Suggestion> takeRows(std::vector<int> rows);
    void placePoints();
    std::vector<Suggestion> list_;
    std::vector<std::vector<Suggestion>> beforeRejections_;  // the list before each, last last
    std::array<std::vector<double>, 2> x_, y_;
    int selected_ = -1;
};

}  // namespace matching
