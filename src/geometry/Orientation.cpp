#include "geometry/Orientation.h"

#include <utility>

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

Orientation Orientation::after(const Orientation& first) const {
    Orientation result = mirrored ? first.then(1) : first;
    for (int k = 0; k < quarterTurns; ++k) result = result.then(90);
    return result;
}

Orientation Orientation::inverse() const {
    for (int turns = 0; turns < 4; ++turns)
        for (bool mirror : {false, true}) {
            const Orientation candidate{turns, mirror};
            if (candidate.after(*this) == Orientation{}) return candidate;
        }
    return {};  // not reached: the eight orientations form a group
}

void Orientation::map(double& x, double& y, double width, double height) const {
    if (mirrored) x = width - x;
    for (int k = 0; k < quarterTurns; ++k) {  // a clockwise quarter turn: (x, y) to (height - y, x)
        const double turnedX = height - y;
        y = x;
        x = turnedX;
        std::swap(width, height);
    }
}

}  // namespace geometry
