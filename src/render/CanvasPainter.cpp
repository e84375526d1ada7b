#include "render/CanvasPainter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "framework/Numbers.h"
#include "geometry/ImagePixels.h"
#include "geometry/Transform.h"
#include "render/LinePainter.h"
#include "render/MapAfterPainting.h"
#include "render/WarpedImage.h"

namespace render {

using framework::ToPixel;

namespace {
// The points of a canvas's own side and of the other side, for the side the canvas shows.
struct SidePoints {
    std::span<const double> ownX, ownY, otherX, otherY;
    explicit SidePoints(const CanvasScene& scene)
        : ownX(scene.side == 0 ? scene.pairs.blueX : scene.pairs.redX),
          ownY(scene.side == 0 ? scene.pairs.blueY : scene.pairs.redY),
          otherX(scene.side == 0 ? scene.pairs.redX : scene.pairs.blueX),
          otherY(scene.side == 0 ? scene.pairs.redY : scene.pairs.blueY) {}
};
}  // namespace

namespace {
constexpr int AttentionGap = 4;  // the amber ring around a point the program placed
constexpr int SelectionGap = 7;  // the black ring around the selected pair
}  // namespace

void PaintCanvas(framework::Graphics& g, const CanvasScene& scene) {
    const int s = scene.side, o = 1 - s;
    if (scene.background) g.drawPicture(*scene.background, 0, 0);
    if (scene.overlay.kind != OverlayLook::Off) DrawOverlay(g, scene);
    if (scene.mode == 0) {
        DrawAlignmentMarkers(g, scene);
    } else if (scene.mode == 1) {
        // The other side's lines mapped in first, this side's own over them.
        auto style = [&](int side) {
            return LineStyle{scene.sideColors[side], scene.penSize, scene.notSmoothLines, scene.canvasSize};
        };
        DrawSegments(g, scene.lines[o], o, scene.mapping.get(), style(o));
        DrawSegments(g, scene.lines[s], s, nullptr, style(s));
    }
    if (scene.arrows.shown) DrawResidualArrows(g, scene);
    if (!scene.suggestedX.empty()) DrawSuggestions(g, scene);
}

void DrawSuggestions(framework::Graphics& g, const CanvasScene& scene) {
    const double S = scene.canvasSize;
    constexpr int Half = 4;
    g.useOldRenderer = false;
    for (std::size_t k = 0; k < scene.suggestedX.size(); ++k) {
        const int x = ToPixel(scene.suggestedX[k] * S), y = ToPixel(scene.suggestedY[k] * S);
        const bool selected = static_cast<int>(k) == scene.selectedSuggestion;
        g.foreColor = framework::Color{0, 150, 160};  // teal: neither side's colour nor a pair's grey
        g.penWidth = g.penHeight = selected ? 2 : 1;
        g.drawRect(x - Half, y - Half, 2 * Half + 1, 2 * Half + 1);
        if (selected) {
            g.foreColor = framework::Color{0, 0, 0};
            g.drawOval(x - Half - 4, y - Half - 4, 2 * Half + 9, 2 * Half + 9);
        }
    }
}

std::optional<QTransform> CanvasMapping(const geometry::Mapping& mapping, int from, int canvasSize) {
    const geometry::ImageFrame canvas{double(canvasSize), double(canvasSize)};
    const std::optional<std::array<double, 6>> m = mapping.affine(from, canvas, canvas);
    if (!m) return std::nullopt;
    return QTransform((*m)[0], (*m)[3], (*m)[1], (*m)[4], (*m)[2], (*m)[5]);
}

void DrawOverlay(framework::Graphics& g, const CanvasScene& scene) {
    const OverlayLook& look = scene.overlay;
    if (!look.image || look.image->isNull()) return;
    const std::optional<QTransform> mapping = CanvasMapping(*scene.mapping, 1 - scene.side, scene.canvasSize);
    if (mapping && !mapping->isInvertible()) return;
    QPainter& p = g.painter();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (look.kind == OverlayLook::Difference) p.setCompositionMode(QPainter::CompositionMode_Difference);
    else p.setOpacity(std::clamp(look.opacity, 0.0, 1.0));
    if (mapping) {
        p.setTransform(*mapping);
        p.drawImage(look.at, *look.image);  // smoothly: the mapping rarely lands on whole pixels
    } else {
        // A transform that bends straight lines: the image warped pixel by pixel.
        const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        p.drawImage(QRectF(0, 0, scene.canvasSize, scene.canvasSize),
                    WarpedImage(*look.image, look.at, scene.mapping, scene.side, scene.canvasSize, ratio));
    }
    p.restore();
    g.touchAll();
}

void DrawResidualArrows(framework::Graphics& g, const CanvasScene& scene) {
    const int s = scene.side, o = 1 - s;
    const double S = scene.canvasSize;
    const auto [ownX, ownY, otherX, otherY] = SidePoints(scene);
    g.useOldRenderer = false;
    g.penWidth = g.penHeight = 2;
    for (std::size_t k = 0; k < scene.pairs.size(); ++k) {
        if (k < scene.marks.size() && scene.marks[k].unused) continue;
        double qx = otherX[k], qy = otherY[k];
        if (!MapAfterPainting(*scene.mapping, qx, qy, o)) continue;
        const double px = ownX[k] * S, py = ownY[k] * S;
        const double dx = (qx * S - px) * scene.arrows.magnification, dy = (qy * S - py) * scene.arrows.magnification;
        const double residual = std::hypot(qx * S - px, qy * S - py);
        g.foreColor = residual <= 1.0   ? framework::Color{0, 170, 0}
                      : residual >= 5.0 ? framework::Color{220, 0, 0}
                                        : framework::Color{255, 150, 0};
        const double length = std::hypot(dx, dy);
        if (!(length >= 1)) continue;  // nothing to point at (or not finite)
        const framework::PixelLine shaft = framework::ToPixelLine(px, py, px + dx, py + dy);
        g.drawLine(shaft.x1, shaft.y1, shaft.x2, shaft.y2);
        // Two barbs of 6 pixels at 25 degrees either side of the shaft, at its tip.
        const double ux = dx / length, uy = dy / length, c = std::cos(0.436), sn = std::sin(0.436);
        for (double turn : {sn, -sn}) {
            const double bx = -(ux * c - uy * turn) * 6, by = -(uy * c + ux * turn) * 6;
            const framework::PixelLine barb = framework::ToPixelLine(px + dx, py + dy, px + dx + bx, py + dy + by);
            g.drawLine(barb.x1, barb.y1, barb.x2, barb.y2);
        }
    }
}

void DrawAlignmentMarkers(framework::Graphics& g, const CanvasScene& scene) {
    const int s = scene.side, o = 1 - s;
    const double S = scene.canvasSize;
    const int R = scene.markerRadius;
    const framework::Color grey{153, 153, 153};
    const auto [ownX, ownY, otherX, otherY] = SidePoints(scene);
    g.useOldRenderer = false;
    auto ring = [&](double x, double y, int radius, int pen) {
        g.penWidth = g.penHeight = pen;
        g.drawOval(ToPixel(x - radius), ToPixel(y - radius), 2 * radius + 1, 2 * radius + 1);
    };
    for (std::size_t k = 0; k < scene.pairs.size(); ++k) {
        const PairMarks marks = k < scene.marks.size() ? scene.marks[k] : PairMarks{};
        const int pen = marks.unused ? 1 : 3;
        double ox = otherX[k], oy = otherY[k];
        // Where the transform gives the partner no place (beyond a projective horizon), no grey
        // ring: one left at the unmapped point would claim a place.
        const bool mapped = MapAfterPainting(*scene.mapping, ox, oy, o);
        ox *= S;
        oy *= S;
        const double px = ownX[k] * S, py = ownY[k] * S;
        g.foreColor = grey;
        g.penWidth = g.penHeight = pen;
        double dx = ox - px, dy = oy - py;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (mapped && 2 * R + 1 < d && !marks.unused) {
            dx = dx * R / d;
            dy = dy * R / d;
            const framework::PixelLine line = framework::ToPixelLine(std::round(ox - dx), std::round(oy - dy),
                                                                     std::round(px + dx), std::round(py + dy));
            g.drawLine(line.x1, line.y1, line.x2, line.y2);
        }
        if (mapped) ring(ox, oy, R, pen);
        g.foreColor = scene.sideColors[s];
        ring(px, py, R, pen);
        if (marks.placedSide == s) {
            g.foreColor = framework::Color{255, 140, 0};  // amber: placed by the program, not by the user
            ring(px, py, R + AttentionGap, 2);
        } else if (marks.notSnappedSide == s) {
            g.foreColor = framework::Color{170, 0, 220};  // violet: the snap could not match it
            ring(px, py, R + AttentionGap, 2);
        }
        if (static_cast<int>(k) == scene.selectedPair) {
            g.foreColor = framework::Color{0, 0, 0};
            ring(px, py, R + SelectionGap, 2);
        }
    }
}

QRect MarkerArea(const CanvasScene& scene, int k, double ownX, double ownY) {
    const int o = 1 - scene.side;
    const double S = scene.canvasSize;
    const int R = scene.markerRadius;
    double ox = (o == 0 ? scene.pairs.blueX : scene.pairs.redX)[k];
    double oy = (o == 0 ? scene.pairs.blueY : scene.pairs.redY)[k];
    if (!MapAfterPainting(*scene.mapping, ox, oy, o)) ox = ownX, oy = ownY;  // no grey ring drawn
    // Room for the rings that mark a pair needing attention or selected.
    const int extra = (scene.marks.empty() && scene.selectedPair < 0) ? 0 : SelectionGap + 2;
    auto ring = [&](double x, double y) {
        // The ring's box, grown by what anti-aliasing may touch beside it.
        return QRect(ToPixel(x * S - R), ToPixel(y * S - R), 2 * R + 1, 2 * R + 1).adjusted(-2 - extra, -2 - extra, 2 + extra, 2 + extra);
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
