/*
 * Draws the program icon into a transparent square image: two overlapping squares, blue then red,
 * each outlined with a 4-unit square-cornered pen and filled with its own colour at quarter
 * opacity.
 */
#include "render/AppIcon.h"

#include <QPainter>

namespace render {

QImage AppIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);  // drawn on the SVG's 64 x 64 grid
    auto square = [&](QRectF r, QColor color) {
        QColor fill = color;
        fill.setAlphaF(0.25);
        painter.setBrush(fill);
        painter.setPen(QPen(color, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(r);
    };
    square(QRectF(6, 6, 34, 34), QColor(0, 0, 255));
    // Drawn second, so the red square lies over the blue one where the two overlap.
    square(QRectF(24, 24, 34, 34), QColor(255, 0, 0));
    return icon;
}

}  // namespace render
