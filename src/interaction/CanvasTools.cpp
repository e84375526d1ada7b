/*
 * Sends each canvas mouse event to the tool of the current mode and returns that tool's Outcome,
 * or an empty Outcome where the mode has no use for the event. Only the exit goes to two tools.
 */
#include "interaction/CanvasTools.h"

namespace interaction {

Outcome CanvasTools::mouseDown(int side, int X, int Y, const Context& context) {
    switch (context.mode) {
        case DefineAlignment: return pointTool.press(side, X, Y, context);
        case DrawLines: return lineTool.press(side, X, Y, context);
        default: return {};  // Navigate: the press is not taken
    }
}

Outcome CanvasTools::mouseDrag(int side, int X, int Y, const Context& context) {
    switch (context.mode) {
        case DefineAlignment: return pointTool.drag(side, X, Y, context);
        case DrawLines: return lineTool.drag(side, X, Y, context);
        default: return {};
    }
}

Outcome CanvasTools::mouseUp(int side, int X, int Y, const Context& context) {
    // A stroke ends simply because no more drags come.
    if (context.mode == DefineAlignment) return pointTool.release(side, X, Y, context);
    // "Draw Lines" has no release step, and "Navigate" never took the press.
    return {};
}

Outcome CanvasTools::mouseMove(int side, int X, int Y, const Context& context) {
    switch (context.mode) {
        case DefineAlignment: return pointTool.move(side, X, Y, context);
        case Navigate: return ghost.move(side, X, Y, context);
        default: return {};
    }
}

Outcome CanvasTools::mouseExit(int side) {
    Outcome outcome = pointTool.exit();
    // The cursor comes from the point tool and the restore block from the ghost. The ghost's exit
    // fills only `restore`, so copying just that field keeps both results.
    outcome.restore = ghost.exit(side).restore;
    return outcome;
}

}  // namespace interaction
