/*
 * Checks what the window paints onto a canvas, pixel by pixel. paint() renders one side into a
 * fresh white image through CVbr_Paint. addPair and addSegment write alignment pairs and drawn
 * segments straight into the window's stores, so no mouse input is needed. Tests count or probe
 * exact colours, and set NotSmoothLines wherever anti-aliasing would blur them. The last test
 * instead grabs the whole content widget after each resize, to find the coloured frames drawn
 * around the canvases.
 */
#include <QTabWidget>

#include "gui/WindowFixture.h"

namespace {

class Painting : public WindowFixture {
protected:
    // The surface is CanvasSize square and starts white, so any pixel that is not white came from
    // CVbr_Paint. The Graphics object lives in an inner block so that it is destroyed before the
    // surface is returned.
    QImage paint(int side) {
        QImage surface(window->CanvasSize, window->CanvasSize, QImage::Format_RGB32);
        surface.fill(Qt::white);
        {
            framework::Graphics g(&surface);
            window->CVbr_Paint(side, g);
        }
        return surface;
    }
    // Appends one pair to both sides at once, so the two sides keep the same number of entries.
    // Coordinates are fractions of the canvas: on a 256-pixel canvas, 0.5 lands on pixel 128.
    void addPair(double bx, double by, double rx, double ry) {
        window->Points.PointBRx[0].push_back(bx);
        window->Points.PointBRy[0].push_back(by);
        window->Points.PointBRx[1].push_back(rx);
        window->Points.PointBRy[1].push_back(ry);
    }
    void addSegment(int side, double x1, double y1, double x2, double y2) {
        // BRCount is incremented before the store, so the first segment goes to index 1 and the
        // count always equals the last index used.
        const int n = ++window->Lines.BRCount[side];
        window->Lines.BRLines[side][n] = {x1, y1, x2, y2, 1.0};
    }
    // Only exact matches count, so anti-aliased edge pixels that are merely close to the colour
    // are left out.
    static int CountOf(const QImage& image, QRgb color) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == color;
        return count;
    }
};

const QRgb Blue = qRgb(0, 0, 255), Red = qRgb(255, 0, 0), White = qRgb(255, 255, 255);

}  // namespace

TEST_F(Painting, MarkersShowInDefineAlignmentWithAConnectingLineOnlyWhenApart) {
    open();
    addPair(0.5, 0.5, 0.5, 0.5);  // partner exactly on the own point: rings overlap, no line
    const QImage together = paint(0);
    EXPECT_GT(CountOf(together, Blue), 20);
    EXPECT_EQ(together.pixel(128, 128), White);  // the ring's centre stays clear

    // 0.75 of 256 is pixel 192, 64 pixels to the right of the own point at 128. The scan from x
    // 150 to 169 therefore lies between the two rings.
    window->Points.PointBRx[1][0] = 0.75;  // partner 64 pixels right
    const QImage apart = paint(0);
    bool greyBetween = false;
    for (int x = 150; x < 170; ++x) {
        const QRgb c = apart.pixel(x, 128);
        // A grey pixel has equal red and green and is neither white (250 or more) nor dark (60 or
        // less).
        greyBetween = greyBetween || (qRed(c) == qGreen(c) && qRed(c) < 250 && qRed(c) > 60);
    }
    EXPECT_TRUE(greyBetween);

    window->TP->setCurrentIndex(2);  // Navigate: the background only
    // 256 × 256 white pixels means the whole canvas shows nothing but the background.
    EXPECT_EQ(CountOf(paint(0), White), 256 * 256);
}

TEST_F(Painting, ConnectingLineJoinsTheEdgesOfTheRings) {
    open();
    // The centres lie at pixels 100 and 140 on row 100. The line's midpoint is 120, while 4 pixels
    // in from either centre must stay white.
    window->Points.PointBRx[0] = {100.0 / 256};
    window->Points.PointBRy[0] = {100.0 / 256};
    window->Points.PointBRx[1] = {140.0 / 256};
    window->Points.PointBRy[1] = {100.0 / 256};
    const QImage image = paint(0);
    EXPECT_NE(image.pixel(120, 100), White);  // the line between the rings
    EXPECT_EQ(image.pixel(104, 100), White);  // it stops at the rings' edges
    EXPECT_EQ(image.pixel(136, 100), White);
}

TEST_F(Painting, LinesOfBothSidesInDrawLinesWithTheOtherSideMapped) {
    open();
    window->TP->setCurrentIndex(1);
    window->NotSmoothLines = true;
    addSegment(1, 0.1, 0.2, 0.9, 0.2);  // a red line
    // 10 units here move red 0.1 of the canvas: the row 0.2 × 256 = 51 maps to (0.2 − 0.1) × 256 =
    // 25 on the blue canvas.
    window->EFvalue[1] = 10;            // red maps into blue 0.1 higher
    const QImage blue = paint(0);
    const QImage red = paint(1);
    EXPECT_EQ(red.pixel(128, 51), Red);   // on its own canvas where it was drawn
    EXPECT_EQ(blue.pixel(128, 25), Red);  // on the other, mapped, in its own colour
    EXPECT_EQ(blue.pixel(128, 51), White);
    EXPECT_EQ(CountOf(blue, Blue), 0);  // blue has no lines
}

TEST_F(Painting, PenShiftCentresTheStrokeOnItsStoredPosition) {
    open();
    window->TP->setCurrentIndex(1);
    window->NotSmoothLines = true;
    // A horizontal segment on row 100 from column 100 to column 200.
    addSegment(0, 100.0 / 256, 100.0 / 256, 200.0 / 256, 100.0 / 256);
    struct Case {
        int pen;
        int firstRow, lastRow, firstColumn, lastColumn;
    };
    // Pen 3 covers rows 99 to 101 and columns 99 to 201. Pen 2 covers rows 99 to 100 and columns
    // 99 to 200, so an even pen grows one pixel toward the top and left only. Pen 1 covers row 100
    // and columns 100 to 200.
    for (const Case c : {Case{3, 99, 101, 99, 201}, Case{2, 99, 100, 99, 200}, Case{1, 100, 100, 100, 200}}) {
        window->PenSize = c.pen;
        const QImage image = paint(0);
        EXPECT_EQ(image.pixel(150, c.firstRow), Blue) << "pen " << c.pen;
        EXPECT_EQ(image.pixel(150, c.lastRow), Blue) << "pen " << c.pen;
        EXPECT_EQ(image.pixel(150, c.firstRow - 1), White) << "pen " << c.pen;
        EXPECT_EQ(image.pixel(150, c.lastRow + 1), White) << "pen " << c.pen;
        EXPECT_EQ(image.pixel(c.firstColumn, 100), Blue) << "pen " << c.pen;
        EXPECT_EQ(image.pixel(c.firstColumn - 1, 100), White) << "pen " << c.pen;
        EXPECT_EQ(image.pixel(c.lastColumn, 100), Blue) << "pen " << c.pen;
        EXPECT_EQ(image.pixel(c.lastColumn + 1, 100), White) << "pen " << c.pen;
    }
}

TEST_F(Painting, FramesFollowTheCanvasesAtEverySize) {
    open();
    for (int size : {256, 512, 1024}) {
        window->ResizeWindow(size);
        // Lets the resize lay the widgets out before the grab, so the canvas geometry read below
        // matches the shot.
        QApplication::processEvents();
        const QImage shot = window->content()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int side = 0; side < 2; ++side) {
            const QRect r = window->CVbr[side]->geometry();
            const QRgb color = side == 0 ? Blue : Red;
            // Probes one or two pixels outside each edge of the canvas. The probe just left of the
            // top is 5 pixels down, away from the corner.
            for (const QPoint p : {QPoint(r.left() - 2, r.center().y()), QPoint(r.left() - 1, r.top() + 5),
                                   QPoint(r.right() + 2, r.center().y()), QPoint(r.center().x(), r.bottom() + 1),
                                   QPoint(r.center().x(), r.top() - 2)})
                EXPECT_EQ(shot.pixel(p), color) << "size " << size << " side " << side << " at " << p.x() << "," << p.y();
            // Three pixels out is no longer the frame's colour, so the frame on the left is two
            // pixels wide.
            EXPECT_NE(shot.pixel(r.left() - 3, r.center().y()), color) << "size " << size;
        }
    }
}
