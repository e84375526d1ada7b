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
    void assign(std::vector<Suggestion> suggestions);  // a new run's; nothing selected
    // Takes `rows` off the list (repeated and missing rows ignored) and returns them in row order;
    // nothing is selected after.
    std::vector<Suggestion> take(std::vector<int> rows);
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
    void placePoints();
    std::vector<Suggestion> list_;
    std::array<std::vector<double>, 2> x_, y_;
    int selected_ = -1;
};

}  // namespace matching
