#pragma once
#include "interaction/AlignmentPoints.h"
#include "interaction/GhostPointer.h"
#include "interaction/LineStore.h"
#include "interaction/LineTool.h"
#include "interaction/Outcome.h"
#include "interaction/PointTool.h"

namespace interaction {

// The canvas mouse events of both canvases, routed to the tool of the current mode. Positions
// are whole pixels relative to the canvas that took the event (for drags and the release, the
// pressed canvas, also from outside it).
class CanvasTools {
public:
    CanvasTools(AlignmentPoints& points, LineStore& lines) : pointTool(points), lineTool(lines) {}

    // Returns, in takesPress, whether the canvas takes the press (not in "Navigate").
    Outcome mouseDown(int side, int X, int Y, const Context& context);
    Outcome mouseDrag(int side, int X, int Y, const Context& context);
    Outcome mouseUp(int side, int X, int Y, const Context& context);
    // Only while no button is down.
    Outcome mouseMove(int side, int X, int Y, const Context& context);
    // In every mode: the standard pointer, and the ghost erased from the other canvas.
    Outcome mouseExit(int side);

    PointTool pointTool;
    LineTool lineTool;
    GhostPointer ghost;
};

}  // namespace interaction
