#include "render/LinePainter.h"

#include <vector>

#include "framework/Numbers.h"

namespace render {

using framework::ToInteger;

void DrawSegment(framework::Graphics& g, const geometry::Segment& segment, int side,
                 const geometry::TransformTerms* mapping, const LineStyle& style) {
    g.penWidth = style.penSize;
    g.penHeight = style.penSize;
    g.foreColor = style.color;
    double x1 = segment[0], y1 = segment[1], x2 = segment[2], y2 = segment[3];
    if (mapping) {
        geometry::MapPoint(*mapping, x1, y1, side);
        geometry::MapPoint(*mapping, x2, y2, side);
    }
    g.useOldRenderer = style.notSmooth;
    const double S = style.canvasSize;
    const double h = (style.penSize - 1) / 2.0;
    g.drawLine(ToInteger(x1 * S - h), ToInteger(y1 * S - h), ToInteger(x2 * S - h), ToInteger(y2 * S - h));
}

void DrawSegments(framework::Graphics& g, std::span<const geometry::Segment> segments, int side,
                  const geometry::TransformTerms* mapping, const LineStyle& style) {
    g.penWidth = style.penSize;
    g.penHeight = style.penSize;
    g.foreColor = style.color;
    g.useOldRenderer = style.notSmooth;
    const double S = style.canvasSize;
    const double h = (style.penSize - 1) / 2.0;
    thread_local std::vector<framework::Graphics::Line> lines;
    lines.clear();
    for (const geometry::Segment& segment : segments) {
        double x1 = segment[0], y1 = segment[1], x2 = segment[2], y2 = segment[3];
        if (mapping) {
            geometry::MapPoint(*mapping, x1, y1, side);
            geometry::MapPoint(*mapping, x2, y2, side);
        }
        lines.push_back({ToInteger(x1 * S - h), ToInteger(y1 * S - h), ToInteger(x2 * S - h), ToInteger(y2 * S - h)});
    }
    g.drawLines(lines);
}

}  // namespace render
