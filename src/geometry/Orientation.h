#pragma once

namespace geometry {

// Where the turns and mirrors of the Image menu leave an image, in one canonical form: the
// original mirrored left to right when `mirrored`, then turned `quarterTurns` quarter turns
// clockwise. Any sequence of the menu's operations comes down to one of these eight.
struct Orientation {
    int quarterTurns = 0;  // 0 to 3, clockwise
    bool mirrored = false;

    // The orientation after one more operation, given by its menu code: 90 turns clockwise,
    // 270 counter-clockwise, 180 half a turn, 1 swaps left and right, 2 top and bottom.
    // Unknown codes leave it as it is.
    Orientation then(int code) const;
    bool swapsEdges() const { return quarterTurns % 2 == 1; }
    // This orientation applied after `first`.
    Orientation after(const Orientation& first) const;
    Orientation inverse() const;
    // A point of an image of width x height pixels (continuous, (0, 0) the top-left corner)
    // where it lands once the image is oriented so; the size is the one before.
    void map(double& x, double& y, double width, double height) const;

    friend bool operator==(const Orientation&, const Orientation&) = default;
};

}  // namespace geometry
