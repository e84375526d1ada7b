#include "geometry/Orientation.h"

namespace geometry {

namespace {
int Quarter(int turns) { return ((turns % 4) + 4) % 4; }
}  // namespace

Orientation Orientation::then(int code) const {
    // A mirror taken after a turn equals the opposite turn after the mirror (M R = R^-1 M), and
    // swapping top and bottom is swapping left and right followed by half a turn.
    switch (code) {
    case 90: return {Quarter(quarterTurns + 1), mirrored};
    case 270: return {Quarter(quarterTurns + 3), mirrored};
    case 180: return {Quarter(quarterTurns + 2), mirrored};
    case 1: return {Quarter(-quarterTurns), !mirrored};
    case 2: return {Quarter(2 - quarterTurns), !mirrored};
    default: return *this;
    }
}

}  // namespace geometry
