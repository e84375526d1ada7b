#include "gui/WindowFixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <QLineF>

#include "fixtures/TestImages.h"
#include "geometry/ImagePixels.h"
#include "tools/MagnifierWindow.h"
#include "tools/PairsWindow.h"

// The images' own pixels in the window: the magnifier shows them and moves a pair's point by a
// fraction of an image pixel, stored exactly; Snap Partner refines a partner by correlation and
// leaves it alone where the match is weak.

namespace {

// A texture of waves sampled at pixel centres shifted by (dx, dy): a copy moved by a known,
// fractional amount, with no resampling of its own.
QImage Waves(int width, int height, double dx, double dy) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u) {
            const double x = u + 0.5 - dx, y = v + 0.5 - dy;
            const double f = std::sin(x / 3.1) + std::sin(y / 4.3) + std::sin((x + 2 * y) / 7.7) +
                             std::sin((3 * x - y) / 9.2) + std::sin((x * 0.37 - y * 0.81) / 1.9);
            const int g = int(std::lround(128 + 25 * f));
            image.setPixel(u, v, qRgb(g, g, 255 - g));
        }
    return image;
}

class Magnifier : public WindowFixture {
protected:
    // Blue: the waves; red: the same waves moved by (2.6, -1.3) image pixels, or a flat grey.
    void openImages(bool flatRed = false) {
        fixtures::WriteFile(dir.filePath("blue.png"), fixtures::Encode(Waves(600, 400, 0, 0), "png"));
        QImage red = Waves(600, 400, 2.6, -1.3);
        if (flatRed) red.fill(qRgb(128, 128, 128));
        fixtures::WriteFile(dir.filePath("red.png"), fixtures::Encode(red, "png"));
        open();
        window->openImageFiles(0, {dir.filePath("blue.png")});
        window->openImageFiles(1, {dir.filePath("red.png")});
        window->waitForOriginalPixels();  // read, as they are a moment after opening
    }
    void click(int side, int x, int y) {
        window->CVbr_MouseMove(side, x, y);
        window->CVbr_MouseDown(side, x, y);
        window->CVbr_MouseUp(side, x, y);
    }
    const geometry::ImageFrame frame{600, 400};
    QTemporaryDir dir;
};

}  // namespace

TEST_F(Magnifier, ShowsTheOriginalPixelsAndMovesAPointByATenthOfAPixelExactly) {
    openImages();
    click(0, 100, 120);
    window->selectPair(0);
    window->showMagnifier();
    window->waitForOriginalPixels();
    tools::MagnifierWindow& m = *window->components().magnifier;
    m.setZoom(8);
    ASSERT_TRUE(m.target(0).shown);
    ASSERT_EQ(m.target(0).pair, 0);

    // The lens shows the file's pixels, each a square of 8 x 8, not the canvas's reduced copy.
    const QImage lens = m.lens(0)->grab().toImage();
    const tools::LensView view = m.view(0);
    const QImage original(dir.filePath("blue.png"));
    for (const QPoint at : {QPoint(40, 40), QPoint(200, 60), QPoint(90, 230)}) {
        const int u = int(std::floor(view.imageX(at.x() + 0.5))), v = int(std::floor(view.imageY(at.y() + 0.5)));
        EXPECT_EQ(lens.pixel(at) & 0xffffff, original.pixel(u, v) & 0xffffff) << at.x() << "," << at.y();
    }

    // Arrow keys: a tenth of an image pixel, a whole one with Shift; each stored as that pixel
    // position's canvas fraction, and each a step to undo.
    const double x0 = window->Points.PointBRx[0][0], y0 = window->Points.PointBRy[0][0];
    QTest::keyClick(m.lens(0), Qt::Key_Right);
    const double x1 = frame.fractionX(frame.pixelX(x0) + 0.1);
    EXPECT_EQ(window->Points.PointBRx[0][0], x1);
    EXPECT_EQ(window->Points.PointBRy[0][0], y0);
    QTest::keyClick(m.lens(0), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(window->Points.PointBRy[0][0], frame.fractionY(frame.pixelY(y0) - 1.0));
    EXPECT_NE(x1 * 256, std::round(x1 * 256));  // no longer on a whole canvas pixel
    window->components().editing.undoStep();
    EXPECT_EQ(window->Points.PointBRy[0][0], y0);
    EXPECT_EQ(window->Points.PointBRx[0][0], x1);

    // A drag of 3 screen pixels at 8:1 moves the point 3/8 of an image pixel.
    const double before = frame.pixelX(window->Points.PointBRx[0][0]);
    QTest::mousePress(m.lens(0), Qt::LeftButton, {}, QPoint(128, 128));
    QTest::mouseMove(m.lens(0), QPoint(131, 128));
    QTest::mouseRelease(m.lens(0), Qt::LeftButton, {}, QPoint(131, 128));
    EXPECT_NEAR(frame.pixelX(window->Points.PointBRx[0][0]) - before, 3.0 / 8, 1e-9);
    // The lens follows the point: the crosshair stays on it.
    EXPECT_NEAR(m.target(0).x, frame.pixelX(window->Points.PointBRx[0][0]), 1e-9);
}

TEST_F(Magnifier, FollowsThePointerWhenNoPairIsSelected) {
    openImages();
    window->showMagnifier();
    window->waitForOriginalPixels();
    window->CVbr_MouseMove(1, 64, 32);
    const tools::MagnifierWindow& m = *window->components().magnifier;
    ASSERT_TRUE(m.target(1).shown);
    EXPECT_EQ(m.target(1).pair, -1);
    EXPECT_DOUBLE_EQ(m.target(1).x, frame.pixelX(64.5 / window->CanvasSize));  // the pixel's centre
    EXPECT_DOUBLE_EQ(m.target(1).y, frame.pixelY(32.5 / window->CanvasSize));
    // The other side: where the transform (here the identity) puts the pointer.
    EXPECT_DOUBLE_EQ(m.target(0).x, m.target(1).x);
}

TEST_F(Magnifier, TheLensFollowsADragOnTheCanvasAndTheWheelZooms) {
    openImages();
    click(0, 100, 120);
    window->selectPair(0);
    window->showMagnifier();
    tools::MagnifierWindow& m = *window->components().magnifier;
    window->CVbr_MouseMove(0, 100, 120);
    window->CVbr_MouseDown(0, 100, 120);
    window->CVbr_MouseDrag(0, 110, 125);
    EXPECT_DOUBLE_EQ(m.target(0).x, frame.pixelX(110.5 / window->CanvasSize));  // during the drag
    window->CVbr_MouseUp(0, 110, 125);

    ASSERT_EQ(m.zoom(), 4);
    QWheelEvent in(QPointF(128, 128), m.lens(0)->mapToGlobal(QPointF(128, 128)), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m.lens(0), &in);
    EXPECT_EQ(m.zoom(), 8);
    QApplication::sendEvent(m.lens(0), &in);
    EXPECT_EQ(m.zoom(), 8);  // the most
    QWheelEvent out(QPointF(128, 128), m.lens(0)->mapToGlobal(QPointF(128, 128)), {}, QPoint(0, -360), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m.lens(0), &out);
    EXPECT_EQ(m.zoom(), 1);
}

TEST_F(Magnifier, SnapPartnerRefinesThePartnerOrLeavesAWeakMatchAlone) {
    for (const bool flat : {false, true}) {
        openImages(flat);
        window->menus().choose("ToolsSnapPartner");
        window->showPairsWindow();
        click(0, 128, 100);
        const double blueX = frame.pixelX(window->Points.PointBRx[0][0]), blueY = frame.pixelY(window->Points.PointBRy[0][0]);
        const double redX = frame.pixelX(window->Points.PointBRx[1][0]), redY = frame.pixelY(window->Points.PointBRy[1][0]);
        const QString note = window->components().pairsWindow->model()->rows().at(0).snapNote;
        if (!flat) {
            // The red copy is the blue image moved by (2.6, -1.3).
            EXPECT_LT(std::hypot(redX - (blueX + 2.6), redY - (blueY - 1.3)), 0.2) << redX - blueX << "," << redY - blueY;
            EXPECT_EQ(note, "partner snapped");
        } else {
            // Placed through the transform, the identity, and left there.
            EXPECT_NEAR(redX, blueX, 1e-9);
            EXPECT_NEAR(redY, blueY, 1e-9);
            EXPECT_EQ(note, "partner not snapped: weak match");
        }
        window.reset();
    }
}

// A huge typed parameter puts the other lens anywhere: its area stays within int, and the lens
// says the point lies far outside the image instead of waiting for pixels forever.
TEST_F(Magnifier, APointFarOffTheImageShowsNothingAndOverflowsNothing) {
    EXPECT_EQ((tools::LensView{10.5, 20.5, 4}.area()), QRect(QPoint(-22, -12), QPoint(42, 52)));
    EXPECT_TRUE((tools::LensView{1e15, -3e12, 8}.area()).isNull());
    EXPECT_TRUE((tools::LensView{std::nan(""), 0, 8}.area()).isNull());

    openImages();
    window->showMagnifier();
    window->waitForOriginalPixels();
    window->EF[geometry::OffsetV]->setText("1e13");
    window->EFtimer_Action(geometry::OffsetV);
    window->CVbr_MouseMove(1, 64, 32);
    const tools::MagnifierWindow& m = *window->components().magnifier;
    ASSERT_TRUE(m.target(0).shown);
    EXPECT_TRUE(m.view(0).area().isNull());
    const QImage lens = m.lens(0)->grab().toImage();  // paints without reading any pixels
    EXPECT_EQ(lens.pixel(5, 5), qRgb(96, 96, 96));
}

namespace {
// The waves as an image whose pixel centre shows the blue waves at `toBlue` of it.
QImage WavesThrough(int width, int height, const std::function<QPointF(QPointF)>& toBlue) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u) {
            const QPointF p = toBlue(QPointF(u + 0.5, v + 0.5));
            const double x = p.x(), y = p.y();
            const double f = std::sin(x / 3.1) + std::sin(y / 4.3) + std::sin((x + 2 * y) / 7.7) +
                             std::sin((3 * x - y) / 9.2) + std::sin((x * 0.37 - y * 0.81) / 1.9);
            const int g = int(std::lround(128 + 25 * f));
            image.setPixel(u, v, qRgb(g, g, 255 - g));
        }
    return image;
}
}  // namespace

// The point the user clicked stays where it was clicked; the partner dropped near its feature is
// the one refined, on either side.
TEST_F(Magnifier, SnapRefinesTheDroppedPartnerAndNeverMovesTheClickedPoint) {
    openImages();
    window->menus().choose("ToolsSnapPartner");
    window->menus().choose("ImageAutoFit");  // off: each pair judged on its own
    ASSERT_FALSE(window->menus().checked("ImageAutoFit"));
    const double S = window->CanvasSize;
    for (int anchor : {0, 1}) {
        const int partner = 1 - anchor;
        click(anchor, 90 + 60 * anchor, 110);
        const int k = window->Points.upperBound();
        const double anchorX = window->Points.PointBRx[anchor][k], anchorY = window->Points.PointBRy[anchor][k];
        // The red waves are the blue ones moved by (2.6, -1.3) image pixels.
        const double sign = anchor == 0 ? 1 : -1;
        const double trueX = frame.pixelX(anchorX) + sign * 2.6, trueY = frame.pixelY(anchorY) - sign * 1.3;
        const QPoint from(int(window->Points.PointBRx[partner][k] * S), int(window->Points.PointBRy[partner][k] * S));
        const QPoint to(int(frame.fractionX(trueX) * S) + 2, int(frame.fractionY(trueY) * S) - 1);  // 2 canvas px off
        window->CVbr_MouseMove(partner, from.x(), from.y());
        ASSERT_TRUE(window->CVbr_MouseDown(partner, from.x(), from.y()));
        window->CVbr_MouseDrag(partner, to.x(), to.y());
        window->CVbr_MouseUp(partner, to.x(), to.y());
        EXPECT_EQ(window->Points.PointBRx[anchor][k], anchorX) << "the clicked point moved";
        EXPECT_EQ(window->Points.PointBRy[anchor][k], anchorY) << "the clicked point moved";
        const double x = frame.pixelX(window->Points.PointBRx[partner][k]), y = frame.pixelY(window->Points.PointBRy[partner][k]);
        EXPECT_LT(std::hypot(x - trueX, y - trueY), 0.2) << "anchor " << anchor;
        EXPECT_EQ(window->Points.state(k).snap, interaction::PairState::Snap::Snapped);
    }
}

// A pair matched before any usable fit existed (through the identity, between images of
// different scales) is matched again once three other pairs give one.
TEST_F(Magnifier, AnEarlyPairIsMatchedAgainOnceAFitExists) {
    // Red: the blue waves at 70 % and moved, on an image of the same size.
    auto redToBlue = [](QPointF p) { return QPointF((p.x() - 60) / 0.7, (p.y() - 40) / 0.7); };
    fixtures::WriteFile(dir.filePath("blue.png"), fixtures::Encode(Waves(600, 400, 0, 0), "png"));
    fixtures::WriteFile(dir.filePath("red.png"), fixtures::Encode(WavesThrough(600, 400, redToBlue), "png"));
    open();
    window->openImageFiles(0, {dir.filePath("blue.png")});
    window->openImageFiles(1, {dir.filePath("red.png")});
    window->menus().choose("ToolsSnapPartner");
    window->showPairsWindow();
    const double S = window->CanvasSize;
    auto truth = [&](int k) {
        const double bx = frame.pixelX(window->Points.PointBRx[0][k]), by = frame.pixelY(window->Points.PointBRy[0][k]);
        return QPointF(0.7 * bx + 60, 0.7 * by + 40);
    };
    auto redOf = [&](int k) {
        return QPointF(frame.pixelX(window->Points.PointBRx[1][k]), frame.pixelY(window->Points.PointBRy[1][k]));
    };
    click(0, 200, 150);  // its partner put and matched through the identity: far off
    EXPECT_GT(QLineF(redOf(0), truth(0)).length(), 5.0);
    // Three more, their partners dragged by hand onto their features.
    for (const QPoint blue : {QPoint(40, 70), QPoint(220, 80), QPoint(90, 190)}) {
        click(0, blue.x(), blue.y());
        const int k = window->Points.upperBound();
        const QPoint from(int(window->Points.PointBRx[1][k] * S), int(window->Points.PointBRy[1][k] * S));
        const QPoint to(int(std::lround(frame.fractionX(truth(k).x()) * S)), int(std::lround(frame.fractionY(truth(k).y()) * S)));
        window->CVbr_MouseMove(1, from.x(), from.y());
        ASSERT_TRUE(window->CVbr_MouseDown(1, from.x(), from.y()));
        window->CVbr_MouseDrag(1, to.x(), to.y());
        window->CVbr_MouseUp(1, to.x(), to.y());
    }
    EXPECT_LT(QLineF(redOf(0), truth(0)).length(), 0.3) << "the first pair was not matched again";
    EXPECT_EQ(window->Points.state(0).snap, interaction::PairState::Snap::Snapped);
    EXPECT_EQ(window->components().pairsWindow->model()->rows().at(0).snapNote, "partner snapped");
}
