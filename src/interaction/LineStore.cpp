/*
 * Records and removes segments in the preallocated per-side slots. BRCount marks the last live
 * slot, and every change bumps revision.
 */
#include "interaction/LineStore.h"

#include <algorithm>

namespace interaction {

LineStore::LineStore() {
    for (auto& side : BRLines) side.assign(MaxSegmentIndex + 1, geometry::Segment{});
}

int LineStore::append(int side, const geometry::Segment& segment) {
    const int n = BRCount[side] + 1;
    // Slot 10000 is the last: a count of 9999 still stores at 10000, and the next append is
    // refused.
    if (n > MaxSegmentIndex) return -1;
    BRCount[side] = n;
    BRLines[side][n] = segment;
    ++revision;
    return n;
}

bool LineStore::undoStroke(int side) {
    int c = BRCount[side];
    if (c < 0) return false;
    while (BRLines[side][c][geometry::StrokeStart] == 0.0 && c > 0) --c;
    // For example, with segments 0 to 4 where 2 starts a stroke, the walk stops at 2 and the count
    // becomes 1.
    BRCount[side] = c - 1;
    ++revision;
    return true;
}

void LineStore::assign(int side, std::span<const geometry::Segment> segments) {
    const std::size_t n = std::min(segments.size(), BRLines[side].size());
    std::copy_n(segments.begin(), n, BRLines[side].begin());
    BRCount[side] = static_cast<int>(n) - 1;
    ++revision;
}

}  // namespace interaction
