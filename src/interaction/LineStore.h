#pragma once
#include <array>
#include <span>
#include <vector>

#include "geometry/Segment.h"

namespace interaction {

// The freehand lines of both sides: a fixed store of 10001 segments per side, allocated once, so
// recording never allocates. Segments 0 .. BRCount[side] are the side's lines in drawing order;
// those above are stale and never read.
struct LineStore {
    static constexpr int MaxSegmentIndex = 10000;

    LineStore();

    std::array<std::vector<geometry::Segment>, 2> BRLines;
    std::array<int, 2> BRCount{-1, -1};  // last used segment; -1 = the side has no lines
    unsigned revision = 0;               // counts the changes made through the operations below

    bool hasLines(int side) const { return BRCount[side] >= 0; }
    std::span<const geometry::Segment> segments(int side) const {
        return {BRLines[side].data(), static_cast<std::size_t>(BRCount[side] + 1)};
    }
    // Records a segment; returns its number, or -1 when the side is full (nothing recorded).
    int append(int side, const geometry::Segment& segment);
    // Removes the side's last stroke: back to and including its first segment. False when the
    // side had no lines.
    bool undoStroke(int side);
    void clear(int side) {
        BRCount[side] = -1;
        ++revision;
    }
    // Replaces a side's lines (at most MaxSegmentIndex + 1 segments are kept).
    void assign(int side, std::span<const geometry::Segment> segments);
};

}  // namespace interaction
