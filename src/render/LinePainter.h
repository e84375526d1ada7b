#pragma once
#include <span>

#include "framework/Color.h"
#include "framework/Graphics.h"
#include "geometry/Segment.h"
#include "geometry/Mapping.h"

namespace render {

// How the freehand lines are drawn: pen width and height in pixels (1, 2 or 3), without
// anti-aliasing when notSmooth, on a canvas of canvasSize pixels.
struct LineStyle {
    framework::Color color;
    int penSize = 2;
    bool notSmooth = false;
    int canvasSize = 256;
};

// One segment anchored in image `side`; mapped into the other image first when `mapping` is
// given (a segment with an end the transform does not reach is not drawn). The ends are moved up and left by half the pen less half a pixel, so that a pen of any
// size is centred on the stored position, then truncated to whole pixels.
void DrawSegment(framework::Graphics& g, const geometry::Segment& segment, int side,
                 const geometry::Mapping* mapping, const LineStyle& style);

// Every segment of `segments`, in order.
void DrawSegments(framework::Graphics& g, std::span<const geometry::Segment> segments, int side,
                  const geometry::Mapping* mapping, const LineStyle& style);

}  // namespace render
