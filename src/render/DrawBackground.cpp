/*
 * Repaints one side's background. It fills the canvas white, draws the picture chosen in that
 * side's menu scaled to fit the square canvas, and then draws a one-pixel frame around the canvas.
 * The frame is white when the side has pictures and grey when it has none.
 */
#include <QComboBox>

#include "framework/Graphics.h"
#include "framework/Numbers.h"
#include "render/ImageFit.h"
#include "workspace/WindowOverlay.h"

void WindowOverlay::DrawBackground(int side) {
    framework::Graphics g = CVbackground[side].graphics();
    const double s = CanvasSize;
    g.foreColor = framework::White;
    g.fillRect(0, 0, CanvasSize, CanvasSize);

    if (BRpcount[side] > 0) {
        const framework::Picture& picture = BRpictures[side][POPbr[side]->currentIndex()];
        const render::PixelRect dest = render::FitIntoSquare(picture.width(), picture.height(), CanvasSize);
        // An empty fitted rectangle is skipped, leaving only the white fill.
        if (dest.width > 0 && dest.height > 0) {
            const QImage& scaled =
                scaledImages_[side].scaled(picture.image(), QSize(dest.width, dest.height));
            g.painter().drawImage(QPoint(dest.left, dest.top), scaled);
        }
    }

    g.foreColor = BRpcount[side] > 0 ? framework::White : framework::Color{153, 153, 153};
    g.useOldRenderer = false;
    g.penWidth = 1;
    g.penHeight = 1;
    // e is one canvas pixel in fractions, for example -1/256 when the canvas is 256, so the
    // frame's top and left lines fall one pixel outside the image.
    const double e = -1.0 / s;
    const double corners[5][2] = {{e, e}, {1, e}, {1, 1}, {e, 1}, {e, e}};
    for (int i = 0; i < 4; ++i) {
        double x1 = corners[i][0], y1 = corners[i][1];
        double x2 = corners[i + 1][0], y2 = corners[i + 1][1];
        ShiftPoint(x1, y1, 1 - side, true);
        ShiftPoint(x2, y2, 1 - side, true);
        g.drawLine(framework::ToInteger(x1 * s), framework::ToInteger(y1 * s),
                   framework::ToInteger(x2 * s), framework::ToInteger(y2 * s));
    }
}
