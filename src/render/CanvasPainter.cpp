#include "render/CanvasPainter.h"

#include <cmath>

#include "framework/Numbers.h"
#include "geometry/Transform.h"
#include "render/LinePainter.h"

namespace render {

using framework::ToInteger;

void PaintCanvas(framework::Graphics& g, const CanvasScene& scene) {
    const int s = scene.side, o = 1 - s;
    if (scene.background) g.drawPicture(*scene.background, 0, 0);
    if (scene.mode == 0) {
        DrawAlignmentMarkers(g, scene);
    } else if (scene.mode == 1) {
        // The other side's lines mapped in first, this side's own over them.
        const geometry::TransformTerms terms = geometry::TransformTerms::From(scene.parameters.data());
        auto style = [&](int side) {
            return LineStyle{scene.sideColors[side], scene.penSize, scene.notSmoothLines, scene.canvasSize};
        };
        DrawSegments(g, scene.lines[o], o, &terms, style(o));
        DrawSegments(g, scene.lines[s], s, nullptr, style(s));
    }
}

void DrawAlignmentMarkers(framework::Graphics& g, const CanvasScene& scene) {
    const int s = scene.side, o = 1 - s;
    const double S = scene.canvasSize;
    const int R = scene.markerRadius;
    const framework::Color grey{153, 153, 153};
    const std::span<const double> ownX = s == 0 ? scene.pairs.blueX : scene.pairs.redX;
    const std::span<const double> ownY = s == 0 ? scene.pairs.blueY : scene.pairs.redY;
    const std::span<const double> otherX = s == 0 ? scene.pairs.redX : scene.pairs.blueX;
    const std::span<const double> otherY = s == 0 ? scene.pairs.redY : scene.pairs.blueY;
    // The transform's terms are the same for every pair: derive them once.
    const geometry::TransformTerms terms = geometry::TransformTerms::From(scene.parameters.data());
    g.useOldRenderer = false;
    g.penWidth = 3;
    g.penHeight = 3;
    for (std::size_t k = 0; k < scene.pairs.size(); ++k) {
        double ox = otherX[k], oy = otherY[k];
        geometry::MapPoint(terms, ox, oy, o);
        ox *= S;
        oy *= S;
        const double px = ownX[k] * S, py = ownY[k] * S;
        g.foreColor = grey;
        double dx = ox - px, dy = oy - py;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (2 * R + 1 < d) {
            dx = dx * R / d;
            dy = dy * R / d;
            g.drawLine(ToInteger(std::round(ox - dx)), ToInteger(std::round(oy - dy)),
                       ToInteger(std::round(px + dx)), ToInteger(std::round(py + dy)));
        }
        g.drawOval(ToInteger(ox - R), ToInteger(oy - R), 2 * R + 1, 2 * R + 1);
        g.foreColor = scene.sideColors[s];
        g.drawOval(ToInteger(px - R), ToInteger(py - R), 2 * R + 1, 2 * R + 1);
    }
}

QRect MarkerArea(const CanvasScene& scene, int k, double ownX, double ownY) {
    const int o = 1 - scene.side;
    const double S = scene.canvasSize;
    const int R = scene.markerRadius;
    double ox = (o == 0 ? scene.pairs.blueX : scene.pairs.redX)[k];
    double oy = (o == 0 ? scene.pairs.blueY : scene.pairs.redY)[k];
    geometry::AnyShift(scene.parameters, ox, oy, o, true);
    auto ring = [&](double x, double y) {
        // The ring's box, grown by what anti-aliasing may touch beside it.
        return QRect(ToInteger(x * S - R), ToInteger(y * S - R), 2 * R + 1, 2 * R + 1).adjusted(-2, -2, 2, 2);
    };
    // The connecting line runs between the two rings, inside the box holding both.
    return ring(ownX, ownY) | ring(ox, oy);
}

void DrawCanvasFrames(framework::Graphics& g, const std::array<QRect, 2>& canvases,
                      const std::array<framework::Color, 2>& colors) {
    g.useOldRenderer = true;
    g.penWidth = 1;
    g.penHeight = 1;
    for (int i = 0; i < 2; ++i) {
        g.foreColor = colors[i];
        const QRect& r = canvases[i];
        g.drawRect(r.left() - 2, r.top() - 2, r.width() + 4, r.height() + 4);
        g.drawRect(r.left() - 1, r.top() - 1, r.width() + 2, r.height() + 2);
    }
}

}  // namespace render
