#include "render/BackgroundPainter.h"

#include "framework/Graphics.h"
#include "framework/Numbers.h"
#include "render/MapAfterPainting.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace render {

namespace {

// Pieces each edge of the outline is drawn in where the transform is not affine: short enough
// that a curved edge looks curved on a 1024-pixel canvas (32 pixels each).
constexpr int CurvedEdgePieces = 32;

// The outline of the other image's square, mapped through the transform.
OutlineLines DrawOutline(framework::Graphics& g, int size, int side, bool hasImages, const geometry::Mapping& mapping) {
    OutlineLines drawn;
    const double s = size;
    g.foreColor = hasImages ? framework::White : framework::Color{153, 153, 153};
    g.useOldRenderer = false;
    g.penWidth = 1;
    g.penHeight = 1;
    const double e = -1.0 / s;
    const double corners[5][2] = {{e, e}, {1, e}, {1, 1}, {e, 1}, {e, e}};
    const geometry::ImageFrame canvas{s, s};
    const int pieces = mapping.affine(1 - side, canvas, canvas) ? 1 : CurvedEdgePieces;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < pieces; ++k) {
            const double t1 = double(k) / pieces, t2 = double(k + 1) / pieces;
            const double* a = corners[i];
            const double* b = corners[i + 1];
            double x1 = a[0] + (b[0] - a[0]) * t1, y1 = a[1] + (b[1] - a[1]) * t1;
            double x2 = pieces == 1 ? b[0] : a[0] + (b[0] - a[0]) * t2, y2 = pieces == 1 ? b[1] : a[1] + (b[1] - a[1]) * t2;
            // An edge (or piece) whose ends the transform does not reach is not drawn.
            if (!(MapAfterPainting(mapping, x1, y1, 1 - side) && MapAfterPainting(mapping, x2, y2, 1 - side))) continue;
            const framework::PixelLine line = framework::ToPixelLine(x1 * s, y1 * s, x2 * s, y2 * s);
            g.drawLine(line.x1, line.y1, line.x2, line.y2);
            drawn.push_back(line);
        }
    return drawn;
}

}  // namespace

void ComposeBackground(framework::Picture& target, int side, bool hasImages, const QImage* image,
                       const QRectF& at, const geometry::Mapping& mapping) {
    framework::Graphics g = target.graphics();
    const int size = target.unitWidth();
    g.foreColor = framework::White;
    g.fillRect(0, 0, size, target.unitHeight());
    if (image) DrawPlacedImage(g.painter(), *image, at);
    DrawOutline(g, size, side, hasImages, mapping);
}

void ComposeImageBase(framework::Picture& base, int size, double ratio, const QImage* image, const QRectF& at) {
    if (base.unitWidth() != size || base.ratio() != ratio) base = framework::Picture(size, size, ratio);
    framework::Graphics g = base.graphics();
    g.foreColor = framework::White;
    g.fillRect(0, 0, size, size);
    if (image) DrawPlacedImage(g.painter(), *image, at);
}

void DrawPlacedImage(QPainter& painter, const QImage& image, const QRectF& at) {
    const QSizeF own = image.deviceIndependentSize();
    const QRectF whole(at.topLeft().toPoint(), own);
    if (whole == at) {
        painter.drawImage(at.topLeft(), image);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(at, image);
    painter.restore();
}

OutlineLines ComposeOutline(framework::Picture& target, const framework::Picture& base, int side, bool hasImages,
                            const geometry::Mapping& mapping) {
    target = base;  // shares the pixels until the outline is drawn over them
    framework::Graphics g = target.graphics();
    return DrawOutline(g, base.unitWidth(), side, hasImages, mapping);
}

OutlineLines MoveOutline(framework::Picture& target, const framework::Picture& base, const OutlineLines& previous,
                         int side, bool hasImages, const geometry::Mapping& mapping) {
    framework::Graphics g = target.graphics();
    QPainter& p = g.painter();
    // A one-pixel line, smoothed and with square caps, touches pixels within a pixel of its
    // centre line and its ends: a band three pixels wide each way holds all of them.
    constexpr double Margin = 3;
    QPainterPath band;
    for (const framework::PixelLine& l : previous) {
        const QPointF a(l.x1 + 0.5, l.y1 + 0.5), b(l.x2 + 0.5, l.y2 + 0.5);
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        const QPointF u = length > 0 ? d / length : QPointF(1, 0), n(-u.y(), u.x());
        const QPointF a0 = a - u * Margin, b0 = b + u * Margin;
        band.addPolygon(QPolygonF({a0 + n * Margin, b0 + n * Margin, b0 - n * Margin, a0 - n * Margin, a0 + n * Margin}));
    }
    band.setFillRule(Qt::WindingFill);
    p.save();
    p.setClipPath(band);
    p.drawImage(0, 0, base.image());
    p.restore();
    return DrawOutline(g, base.unitWidth(), side, hasImages, mapping);
}


}  // namespace render
