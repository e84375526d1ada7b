#include "render/BackgroundPainter.h"

#include "framework/Graphics.h"
#include "framework/Numbers.h"
#include "geometry/Transform.h"

namespace render {

void ComposeBackground(framework::Picture& target, int side, bool hasImages, const QImage* image,
                       QPoint at, const geometry::ParameterVector& parameters) {
    framework::Graphics g = target.graphics();
    const int size = target.width();
    const double s = size;
    g.foreColor = framework::White;
    g.fillRect(0, 0, size, target.height());
    if (image) g.painter().drawImage(at, *image);

    g.foreColor = hasImages ? framework::White : framework::Color{153, 153, 153};
    g.useOldRenderer = false;
    g.penWidth = 1;
    g.penHeight = 1;
    const double e = -1.0 / s;
    const double corners[5][2] = {{e, e}, {1, e}, {1, 1}, {e, 1}, {e, e}};
    for (int i = 0; i < 4; ++i) {
        double x1 = corners[i][0], y1 = corners[i][1];
        double x2 = corners[i + 1][0], y2 = corners[i + 1][1];
        geometry::AnyShift(parameters, x1, y1, 1 - side, true);
        geometry::AnyShift(parameters, x2, y2, 1 - side, true);
        const framework::PixelLine line = framework::ToPixelLine(x1 * s, y1 * s, x2 * s, y2 * s);
        g.drawLine(line.x1, line.y1, line.x2, line.y2);
    }
}

}  // namespace render
