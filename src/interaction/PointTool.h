#pragma once
#include "interaction/AlignmentPoints.h"
#include "interaction/Outcome.h"

namespace interaction {

// "Define Alignment": a press adds a pair (its partner placed through the transform) or grabs the
// hovered point, a drag moves that one point, a release inside places it and one outside the
// canvas deletes its pair. Positions arrive as whole canvas pixels.
class PointTool {
public:
    explicit PointTool(AlignmentPoints& points) : points_(points) {}

    // Pointer state: CursorIsNormal is false while the pointer is on pair CursorNearPoint.
    bool CursorIsNormal = true;
    int CursorNearPoint = 0;
    // Hit radius in canvas pixels, at every display size.
    int PointsCircleSize = 10;

    Outcome press(int side, int X, int Y, const Context& context);
    Outcome drag(int side, int X, int Y, const Context& context);
    Outcome release(int side, int X, int Y, const Context& context);
    Outcome move(int side, int X, int Y, const Context& context);
    // The pointer left the canvas: back to the standard pointer.
    Outcome exit();
    // The pairs were cleared: the hover state no longer names a pair.
    void forgetHover() { CursorIsNormal = true; }

private:
    struct Hover {
        bool near;
        int index;
    };
    Hover hoverTest(int side, double x, double y, int canvasSize) const;
    bool holdsPair() const { return points_.exists(CursorNearPoint); }
    // Off the canvas by the release rule: a release there deletes the pair.
    static bool Outside(int X, int Y, int S) { return X < 0 || X > S || Y < 0 || Y > S; }
    bool releaseDeletes_ = false;  // the dragged point is off its canvas now

    AlignmentPoints& points_;
};

}  // namespace interaction
