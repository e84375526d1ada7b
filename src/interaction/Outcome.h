#pragma once
#include <array>
#include <optional>

#include "framework/MouseCursor.h"
#include "geometry/Mapping.h"

namespace interaction {

// The three modes, as the tabs of the window select them.
enum Mode : int { DefineAlignment = 0, DrawLines = 1, Navigate = 2 };

// What the window knows at the moment of a canvas event.
// A pointer on canvas pixel X (whole pixels) points at the pixel, so it stands for the pixel's
// centre: the canvas fraction (X + 0.5) / canvasSize. Pairs are placed, moved and hovered so.
inline double PixelCentre(int X, double canvasSize) { return (X + 0.5) / canvasSize; }

struct Context {
    int mode = DefineAlignment;
    int canvasSize = 256;  // edge of each canvas in pixels
    geometry::SharedMapping mapping = geometry::IdentityMapping();  // the transform between the canvases
    bool drawReversed = false;  // "Draw Reversed"
    bool autoFit = true;        // "Auto Fit"
};

// An 11 x 16 pixel block on a canvas: where the ghost pointer is erased or drawn.
struct GhostBlock {
    int side = 0;
    int left = 0, top = 0;  // canvas pixels
};
inline constexpr int GhostBlockWidth = 11;
inline constexpr int GhostBlockHeight = 16;

// A segment just recorded, to be drawn at once on both canvases.
struct NewSegment {
    int side = 0;  // the side it is anchored in
    int n = 0;     // its number in that side's store
};

// A point of the pressed side that a drag moved, and where it was: only the area its markers
// covered before and cover now needs painting again.
struct PointMove {
    int pair = 0;
    double fromX = 0.0, fromY = 0.0;  // canvas fractions
};

// A pair's point put down by a release: its partner may then be refined.
struct PlacedPoint {
    int side = 0;
    int pair = 0;
};

// What a canvas event changed, for the window to show.
struct Outcome {
    bool takesPress = false;                  // a press: the canvas takes the drags and the release
    std::optional<framework::MouseCursor> cursor;  // new pointer of the canvas that got the event
    std::array<bool, 2> repaint{false, false};     // canvases to repaint with background erase
    std::optional<PointMove> moved;                // or only this much of the pressed canvas
    std::optional<PlacedPoint> placed;             // a point released inside its canvas
    // A dragged point went off its canvas (true: a release now deletes pair `deletesPair`) or
    // came back onto it (false).
    std::optional<bool> releaseDeletes;
    int deletesPair = -1;
    bool fit = false;                         // run the best fit, which also repaints both canvases
    std::optional<NewSegment> segment;
    std::optional<int> linesBegun;            // side whose undo and clear buttons now apply
    std::optional<GhostBlock> restore;        // copy this block back from the background
    std::optional<GhostBlock> ghost;          // then draw the ghost picture with its corner here
};

}  // namespace interaction
