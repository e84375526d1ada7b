/*
 * Draws recorded segments onto a canvas picture with a given colour, pen and size, mapping each
 * end first when a mapping is given. DrawSegments batches a list into one drawLines call.
 */
#include "render/LinePainter.h"

#include <optional>
#include <vector>

#include "framework/Numbers.h"
#include "render/MapAfterPainting.h"

namespace render {

namespace {

void UseStyle(framework::Graphics& g, const LineStyle& style) {
    g.penWidth = style.penSize;
    g.penHeight = style.penSize;
    g.foreColor = style.color;
    g.useOldRenderer = style.notSmooth;
}

// The segment's ends in canvas pixels, mapped first when `mapping` is given.
std::optional<framework::Graphics::Line> PixelEnds(const geometry::Segment& segment, int side,
                                    const geometry::Mapping* mapping, const LineStyle& style) {
    double x1 = segment[0], y1 = segment[1], x2 = segment[2], y2 = segment[3];
    // A segment with either end that cannot be mapped is left out.
    if (mapping && !(MapAfterPainting(*mapping, x1, y1, side) && MapAfterPainting(*mapping, x2, y2, side)))
        return std::nullopt;
    const double S = style.canvasSize;
    // Ends are canvas fractions scaled by S and shifted up and left by half the pen's extra width:
    // 1 pixel for a pen of 3, 0.5 for 2.
    const double h = (style.penSize - 1) / 2.0;
    const framework::PixelLine line = framework::ToPixelLine(x1 * S - h, y1 * S - h, x2 * S - h, y2 * S - h);
    return framework::Graphics::Line{line.x1, line.y1, line.x2, line.y2};
}

}  // namespace

void DrawSegment(framework::Graphics& g, const geometry::Segment& segment, int side,
                 const geometry::Mapping* mapping, const LineStyle& style) {
    UseStyle(g, style);
    if (const auto line = PixelEnds(segment, side, mapping, style)) g.drawLine(line->x1, line->y1, line->x2, line->y2);
}

void DrawSegments(framework::Graphics& g, std::span<const geometry::Segment> segments, int side,
                  const geometry::Mapping* mapping, const LineStyle& style) {
    UseStyle(g, style);
    // The buffer is reused between calls; it is thread_local because UpdateBoth draws the two
    // canvases on two threads at once.
    thread_local std::vector<framework::Graphics::Line> lines;
    lines.clear();
    for (const geometry::Segment& segment : segments)
        if (const auto line = PixelEnds(segment, side, mapping, style)) lines.push_back(*line);
    g.drawLines(lines);
}

}  // namespace render
