/*
 * Keeps the corner where the ghost was last drawn. Each pointer move becomes an erase of that
 * block on the opposite canvas, then a draw at the newly mapped spot.
 */
#include "interaction/GhostPointer.h"

#include "framework/Numbers.h"
#include "geometry/Transform.h"

namespace interaction {

GhostBlock GhostPointer::previous(int side) const {
    return GhostBlock{side, framework::ToPixel(GhostCursorPreviousX), framework::ToPixel(GhostCursorPreviousY)};
}

Outcome GhostPointer::move(int side, int X, int Y, const Context& context) {
    const int other = 1 - side;
    const double S = context.canvasSize;
    Outcome outcome;
    // The restore block is taken before the stored corner is overwritten, so the old ghost is
    // erased even when the new spot maps nowhere.
    outcome.restore = previous(other);
    GhostCursorPreviousX = X / S;
    GhostCursorPreviousY = Y / S;
    if (!context.mapping->map(GhostCursorPreviousX, GhostCursorPreviousY, side)) return outcome;  // nowhere to show it
    // For example, at 256 pixels a mapped fraction of 0.5 gives the corner 127, so the picture's
    // pixel (1, 1) lands on 128.
    GhostCursorPreviousX = GhostCursorPreviousX * S - 1.0;
    GhostCursorPreviousY = GhostCursorPreviousY * S - 1.0;
    outcome.ghost = previous(other);
    return outcome;
}

Outcome GhostPointer::exit(int side) const {
    Outcome outcome;
    outcome.restore = previous(1 - side);
    return outcome;
}

}  // namespace interaction
