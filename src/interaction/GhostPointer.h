#pragma once
#include "interaction/Outcome.h"

namespace interaction {

// "Navigate": a ghost pointer on the other canvas follows, through the transform, the spot under
// the real pointer. Only its last position is kept; each move erases the block there first.
class GhostPointer {
public:
    // Top-left corner of the ghost picture as last drawn, in pixels of the canvas opposite the
    // pointer.
    double GhostCursorPreviousX = 0.0, GhostCursorPreviousY = 0.0;

    // The pointer moved to (X, Y) over `side`: restore the old block, draw at the mapped spot
    // one pixel up and left, so that the picture's pixel (1, 1) marks it.
    Outcome move(int side, int X, int Y, const Context& context);
    // The pointer left the canvas of `side`: erase the ghost from the other canvas.
    Outcome exit(int side) const;

private:
    GhostBlock previous(int side) const;
};

}  // namespace interaction
