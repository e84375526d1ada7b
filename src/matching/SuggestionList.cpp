/*
 * Keeps the suggestions still on offer in step with each side's point columns: every change to the
 * list rebuilds the columns through placePoints, and every change except a plain assign-free
 * select drops the selection. reject saves a copy of the whole list before removing rows, so
 * undoReject can restore it; take forgets those copies once rows become pairs.
 */
#include "matching/SuggestionList.h"

#include <algorithm>

namespace matching {

void SuggestionList::assign(std::vector<Suggestion> suggestions) {
    list_ = std::move(suggestions);
    beforeRejections_.clear();
    selected_ = -1;
    placePoints();
}

bool SuggestionList::reject(std::vector<int> rows) {
    // The copy must precede takeRows, which changes list_; it is kept only when something was
    // removed.
    std::vector<Suggestion> before = list_;
    if (takeRows(std::move(rows)).empty()) return false;
    beforeRejections_.push_back(std::move(before));
    return true;
}

bool SuggestionList::undoReject() {
    if (beforeRejections_.empty()) return false;
    list_ = std::move(beforeRejections_.back());
    beforeRejections_.pop_back();
    selected_ = -1;
    placePoints();
    return true;
}

std::vector<Suggestion> SuggestionList::take(std::vector<int> rows) {
    std::vector<Suggestion> taken = takeRows(std::move(rows));
    if (!taken.empty()) beforeRejections_.clear();
    return taken;
}

std::vector<Suggestion> SuggestionList::takeRows(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Example: rows {3, 1, 3, 9} on a five-row list become {1, 3}.
    std::erase_if(rows, [this](int row) { return row < 0 || row >= static_cast<int>(list_.size()); });
    std::vector<Suggestion> taken;
    for (int row : rows) taken.push_back(list_[row]);
    // Erasing from the highest row down keeps the lower rows' indices valid.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) list_.erase(list_.begin() + *row);
    selected_ = -1;
    placePoints();
    return taken;
}

std::vector<int> SuggestionList::rowsFrom(std::size_t first) const {
    std::vector<int> rows;
    for (std::size_t k = first; k < list_.size(); ++k) rows.push_back(static_cast<int>(k));
    return rows;
}

void SuggestionList::placePoints() {
    // Rebuilt whole so index k of each column is list_[k]; spans handed out before no longer hold.
    for (int side = 0; side < 2; ++side) x_[side].clear(), y_[side].clear();
    for (const Suggestion& s : list_) {
        x_[0].push_back(s.blueX), y_[0].push_back(s.blueY);
        x_[1].push_back(s.redX), y_[1].push_back(s.redY);
    }
}

}  // namespace matching
