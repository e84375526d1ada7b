#include "interaction/LineTool.h"


namespace interaction {

LineTool::Anchored LineTool::anchor(int side, int X, int Y, const Context& context) {
    const double S = context.canvasSize;
    Anchored a{side, X / S, Y / S};
    // Reversed, the segment is anchored where the transform puts the pointer in the other image
    // (on its own side where the transform reaches nothing).
    if (context.drawReversed && context.mapping->map(a.x, a.y, side)) a.side = 1 - side;
    return a;
}

Outcome LineTool::press(int side, int X, int Y, const Context& context) {
    const Anchored a = anchor(side, X, Y, context);
    DrawX = a.x;
    DrawY = a.y;
    Outcome outcome;
    outcome.takesPress = true;
    const int n = lines_.append(a.side, {DrawX, DrawY, DrawX, DrawY, 1.0});
    if (n < 0) return outcome;  // the side is full
    outcome.segment = NewSegment{a.side, n};
    outcome.linesBegun = a.side;
    return outcome;
}

Outcome LineTool::drag(int side, int X, int Y, const Context& context) {
    const Anchored a = anchor(side, X, Y, context);
    Outcome outcome;
    if (a.x == DrawX && a.y == DrawY) return outcome;  // not moved since the last point
    const int n = lines_.append(a.side, {DrawX, DrawY, a.x, a.y, 0.0});
    if (n < 0) return outcome;  // full: the stroke keeps its last recorded point
    DrawX = a.x;
    DrawY = a.y;
    outcome.segment = NewSegment{a.side, n};
    return outcome;
}

}  // namespace interaction
