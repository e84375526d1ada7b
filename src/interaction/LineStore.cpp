#include "interaction/LineStore.h"

namespace interaction {

LineStore::LineStore() {
    for (auto& side : BRLines) side.assign(MaxSegmentIndex + 1, geometry::Segment{});
}

int LineStore::append(int side, const geometry::Segment& segment) {
    const int n = BRCount[side] + 1;
    if (n > MaxSegmentIndex) return -1;
    BRCount[side] = n;
    BRLines[side][n] = segment;
    return n;
}

bool LineStore::undoStroke(int side) {
    int c = BRCount[side];
    if (c < 0) return false;
    while (BRLines[side][c][geometry::StrokeStart] == 0.0 && c > 0) --c;
    BRCount[side] = c - 1;
    return true;
}

}  // namespace interaction
