#pragma once
#include "interaction/LineStore.h"
#include "interaction/Outcome.h"

namespace interaction {

// "Draw Lines": a press starts a stroke with a one-point segment, each drag that moves adds a
// segment from the last recorded point. A stroke is anchored in the side pressed on, or with
// "Draw Reversed" in the other side, at the pressed position mapped into that image.
class LineTool {
public:
    explicit LineTool(LineStore& lines) : lines_(lines) {}

    // End of the last segment recorded for the stroke in progress, in the anchoring image.
    double DrawX = 0.0, DrawY = 0.0;

    Outcome press(int side, int X, int Y, const Context& context);
    Outcome drag(int side, int X, int Y, const Context& context);

private:
    struct Anchored {
        int side;
        double x, y;
    };
    static Anchored anchor(int side, int X, int Y, const Context& context);

    LineStore& lines_;
};

}  // namespace interaction
