/*
 * Turns "Define Alignment" mouse events into edits of the pairs and into requests for a cursor, a
 * repaint or a fit. The hover found by move (CursorIsNormal, CursorNearPoint) decides whether a
 * press grabs that pair or adds one. Drag and release then act on that same pair, with holdsPair
 * guarding against pairs removed meanwhile.
 */
#include "interaction/PointTool.h"

namespace interaction {

using framework::MouseCursor;

PointTool::Hover PointTool::hoverTest(int side, double x, double y, int canvasSize) const {
    const AlignmentPoints::Nearest best = points_.nearest(side, x, y);
    // The radius is compared in canvas fractions: 10 pixels at 256 is about 0.039. With no pairs
    // the distance is 100000, so nothing is near.
    return Hover{best.distance < static_cast<double>(PointsCircleSize) / canvasSize, best.index};
}

Outcome PointTool::move(int side, int X, int Y, const Context& context) {
    const double S = context.canvasSize;
    const Hover hover = hoverTest(side, PixelCentre(X, S), PixelCentre(Y, S), context.canvasSize);
    Outcome outcome;
    if (hover.near) {
        CursorNearPoint = hover.index;
        // The cursor is sent only when the state flips.
        if (CursorIsNormal) {
            CursorIsNormal = false;
            outcome.cursor = MouseCursor::HandOpen;
        }
    } else if (!CursorIsNormal) {
        CursorIsNormal = true;
        outcome.cursor = MouseCursor::StandardPointer;
    }
    return outcome;
}

Outcome PointTool::press(int side, int X, int Y, const Context& context) {
    const double S = context.canvasSize;
    Outcome outcome;
    // A hover state left over from pairs that have since gone grabs nothing: it adds a pair.
    if (CursorIsNormal || !holdsPair()) {
        // The new point on `side` lies under the pointer, so the following drag moves it. Both
        // canvases repaint to show its partner.
        CursorNearPoint = points_.add(side, PixelCentre(X, S), PixelCentre(Y, S), *context.mapping);
        CursorIsNormal = false;
        outcome.repaint = {true, true};
    }
    outcome.cursor = MouseCursor::InvisibleCursor;
    outcome.takesPress = true;
    releaseDeletes_ = false;
    return outcome;
}

Outcome PointTool::drag(int side, int X, int Y, const Context& context) {
    Outcome outcome;
    if (!holdsPair()) return outcome;  // the pairs were cleared during the drag
    const double S = context.canvasSize;
    outcome.moved = PointMove{CursorNearPoint, points_.PointBRx[side][CursorNearPoint],
                              points_.PointBRy[side][CursorNearPoint]};
    points_.move(side, CursorNearPoint, PixelCentre(X, S), PixelCentre(Y, S));
    // Before the release, the pointer says what a release here does.
    const bool outside = Outside(X, Y, context.canvasSize);
    if (outside != releaseDeletes_) {
        releaseDeletes_ = outside;
        outcome.cursor = outside ? MouseCursor::DeleteOnRelease : MouseCursor::InvisibleCursor;
        outcome.releaseDeletes = outside;
        outcome.deletesPair = CursorNearPoint;
    }
    return outcome;
}

Outcome PointTool::release(int side, int X, int Y, const Context& context) {
    Outcome outcome;
    const int S = context.canvasSize;
    if (releaseDeletes_) outcome.releaseDeletes = false;
    releaseDeletes_ = false;
    if (holdsPair()) {
        const bool outside = Outside(X, Y, S);
        if (outside) {
            points_.erase(CursorNearPoint);
        } else {
            const double x = PixelCentre(X, S), y = PixelCentre(Y, S);
            points_.move(side, CursorNearPoint, x, y);
            outcome.placed = PlacedPoint{side, CursorNearPoint};
            // The placed point is at distance 0, but a lower-numbered point at exactly that spot
            // would win the tie.
            CursorNearPoint = hoverTest(side, x, y, S).index;  // always near: the point is here
            CursorIsNormal = false;
            outcome.cursor = MouseCursor::HandOpen;
        }
    }
    // A fit repaints both canvases itself. Either one runs even when no pair was held.
    if (context.autoFit)
        outcome.fit = true;
    else
        outcome.repaint = {true, true};
    return outcome;
}

Outcome PointTool::exit() {
    CursorIsNormal = true;
    Outcome outcome;
    outcome.cursor = MouseCursor::StandardPointer;
    return outcome;
}

}  // namespace interaction
