#include "gui/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "fixtures/TestImages.h"
#include "geometry/Parameters.h"
#include "render/BackgroundPainter.h"
#include "render/CanvasPainter.h"
#include "render/ImageFit.h"
#include "tools/ViewWindow.h"

// What the canvases show: the kept Draw Lines picture gives the pixels of painting directly, the
// ghost is erased to what lies beneath it, and the overlay, difference, blink and residual views.

namespace {

// Smooth shading: a resampling's error shows as an error of position, not of a sharp edge.
QImage Shading(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), (x + y) * 255 / (width + height - 2)));
    return image;
}

class CanvasViews : public WindowFixture {
protected:
    void SetUp() override {
        fixtures::WriteFile(dir.filePath("blue.png"), fixtures::Encode(fixtures::Gradient(240, 160), "png"));
        fixtures::WriteFile(dir.filePath("red.png"), fixtures::Encode(Shading(200, 200), "png"));
        open();
        window->openImageFiles(0, {dir.filePath("blue.png")});
        window->openImageFiles(1, {dir.filePath("red.png")});
    }
    // The canvas as the window shows it after its paints.
    QImage shown(int side) {
        QApplication::processEvents();
        return window->CVbr[side]->backing();
    }
    // The canvas painted from scratch, nothing kept.
    QImage direct(int side) {
        QImage surface(window->CanvasSize, window->CanvasSize, QImage::Format_RGB32);
        surface.fill(Qt::white);
        {
            framework::Graphics g(&surface);
            window->PaintCanvasDirectly(side, g);
        }
        return surface;
    }
    void stroke(int side, std::initializer_list<QPoint> points) {
        auto p = points.begin();
        window->CVbr_MouseDown(side, p->x(), p->y());
        for (++p; p != points.end(); ++p) window->CVbr_MouseDrag(side, p->x(), p->y());
        window->CVbr_MouseUp(side, std::prev(points.end())->x(), std::prev(points.end())->y());
    }
    void click(int side, int x, int y) {
        window->CVbr_MouseMove(side, x, y);
        window->CVbr_MouseDown(side, x, y);
        window->CVbr_MouseUp(side, x, y);
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(CanvasViews, KeptPicturesGiveThePixelsOfPaintingDirectly) {
    struct Scene {
        const char* name;
        int mode, pen;
        bool smooth;
        double rotate;  // B Rotate, so that mirrored lines do real work
    };
    const Scene scenes[] = {
        {"markers", 0, 2, true, 5},       {"lines, pen 1", 1, 1, true, 5},   {"lines, pen 2", 1, 2, true, -7},
        {"lines, pen 3", 1, 3, true, 12}, {"lines, rough", 1, 3, false, 3},  {"navigate", 2, 2, true, 5},
    };
    click(0, 60, 70);
    click(0, 180, 90);
    click(1, 120, 200);
    window->TP->setCurrentIndex(1);
    stroke(0, {{20, 20}, {80, 60}, {160, 40}, {230, 200}});
    stroke(1, {{30, 220}, {120, 100}, {200, 150}});
    for (const Scene& s : scenes) {
        window->ChangePenSize(s.pen);
        if (window->NotSmoothLines == s.smooth) window->ToggleSmoothLines();
        window->EF[geometry::BRotate]->setText(QString::number(s.rotate));
        window->EFtimer_Action(geometry::BRotate);
        window->TP->setCurrentIndex(s.mode);
        for (int side = 0; side < 2; ++side) EXPECT_EQ(shown(side), direct(side)) << s.name << " side " << side;
        if (s.mode != 1) continue;
        // Segments drawn at once on both canvases, then a full repaint with the transform
        // unchanged: the kept picture gains them in their place.
        stroke(0, {{100, 120}, {140, 180}});
        stroke(1, {{40, 40}, {60, 90}});
        for (int side = 0; side < 2; ++side) window->CVbr[side]->refresh();
        for (int side = 0; side < 2; ++side) EXPECT_EQ(shown(side), direct(side)) << s.name << " after strokes, side " << side;
        window->UndoBr_Action(1);
        for (int side = 0; side < 2; ++side) EXPECT_EQ(shown(side), direct(side)) << s.name << " after undo, side " << side;
    }
}

TEST_F(CanvasViews, TheGhostIsErasedToWhatLiesBeneathItMarkersIncluded) {
    click(1, 100, 100);  // a pair whose markers lie under the ghost on the red canvas
    window->TP->setCurrentIndex(2);
    window->CVbr_MouseMove(0, 100, 100);  // the ghost on the red canvas, at the pair
    QApplication::processEvents();
    window->TP->setCurrentIndex(0);       // markers shown again
    QApplication::processEvents();
    window->CVbr_MouseExit(0);            // the ghost's block is erased
    EXPECT_EQ(shown(1), direct(1));
    // And in Draw Lines, with a line under it.
    window->TP->setCurrentIndex(1);
    stroke(1, {{90, 95}, {110, 110}});
    window->TP->setCurrentIndex(2);
    window->CVbr_MouseMove(0, 100, 100);
    QApplication::processEvents();
    window->TP->setCurrentIndex(1);
    QApplication::processEvents();
    window->CVbr_MouseExit(0);
    EXPECT_EQ(shown(1), direct(1));
}

TEST_F(CanvasViews, OverlayMatchesAReferenceResamplingWithinTwoLevels) {
    window->EF[geometry::BRotate]->setText("9");
    window->EFtimer_Action(geometry::BRotate);
    window->EF[geometry::OffsetV]->setText("4");
    window->EFtimer_Action(geometry::OffsetV);
    const QImage plain = shown(0);
    window->setView(render::CanvasViews::Overlay, true);
    ASSERT_NE(window->components().viewWindow, nullptr);
    window->components().viewWindow->setOpacityPercent(100);
    const QImage over = shown(0);
    // Reference: each blue canvas pixel's centre mapped into the red canvas, sampled bilinearly
    // from the red image as the red canvas shows it (200 x 200 filling 256 x 256).
    const QImage red = Shading(200, 200).scaled(256, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int compared = 0, worst = 0;
    for (int y = 4; y < 252; y += 3)
        for (int x = 4; x < 252; x += 3) {
            double fx = (x + 0.5) / 256, fy = (y + 0.5) / 256;
            geometry::AnyShift(window->EFvalue, fx, fy, 0, true);
            const double sx = fx * 256 - 0.5, sy = fy * 256 - 0.5;
            if (sx < 2 || sy < 2 || sx > 253 || sy > 253) continue;  // near the red image's edge
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double ax = sx - x0, ay = sy - y0;
            for (int channel = 0; channel < 3; ++channel) {
                auto at = [&](int px, int py) {
                    const QRgb c = red.pixel(px, py);
                    return channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
                };
                const double expected = (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x0 + 1, y0)) +
                                        ay * ((1 - ax) * at(x0, y0 + 1) + ax * at(x0 + 1, y0 + 1));
                const QRgb c = over.pixel(x, y);
                const int got = channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
                worst = std::max(worst, static_cast<int>(std::lround(std::abs(got - expected))));
            }
            ++compared;
        }
    EXPECT_GT(compared, 3000);
    EXPECT_LE(worst, 2);

    // At 50 %, halfway between the two images.
    window->components().viewWindow->setOpacityPercent(50);
    const QImage half = shown(0);
    const QRgb a = plain.pixel(128, 128), b = over.pixel(128, 128), h = half.pixel(128, 128);
    EXPECT_NEAR(qRed(h), (qRed(a) + qRed(b)) / 2.0, 2);
    EXPECT_NEAR(qGreen(h), (qGreen(a) + qGreen(b)) / 2.0, 2);

    // Off: exactly as before.
    window->setView(render::CanvasViews::Overlay, false);
    EXPECT_EQ(shown(0), plain);
}

// The red image is the blue shading moved by (12, -7) image pixels: the difference through the
// transform that undoes the move is black within 2 levels where both images lie, and through the
// identity it shows the move (the shading's slope times the shift).
TEST_F(CanvasViews, DifferenceOfAShiftedImageIsBlackThroughTheRightTransformAndBlinkShowsTheOther) {
    const QImage base = Shading(200, 200);
    QImage moved(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) moved.setPixel(x, y, base.pixel(std::clamp(x - 12, 0, 199), std::clamp(y + 7, 0, 199)));
    fixtures::WriteFile(dir.filePath("base.png"), fixtures::Encode(base, "png"));
    fixtures::WriteFile(dir.filePath("moved.png"), fixtures::Encode(moved, "png"));
    window->openImageFiles(0, {dir.filePath("base.png")});
    window->openImageFiles(1, {dir.filePath("moved.png")});
    window->setView(render::CanvasViews::Difference, true);
    auto largest = [&](const QImage& difference) {
        int most = 0;
        for (int y = 70; y < 190; y += 3)
            for (int x = 70; x < 190; x += 3) {
                const QRgb p = difference.pixel(x, y);
                most = std::max({most, qRed(p), qGreen(p), qBlue(p)});
            }
        return most;
    };
    const int unaligned = largest(shown(0));
    EXPECT_GT(unaligned, 10) << "the identity leaves the move visible";
    window->EF[geometry::OffsetV]->setText("6");     // 12 of 200 pixels across, in percent of the canvas
    window->EFtimer_Action(geometry::OffsetV);
    window->EF[geometry::OffsetH]->setText("-3.5");  // 7 up
    window->EFtimer_Action(geometry::OffsetH);
    EXPECT_LE(largest(shown(0)), 2);
    EXPECT_LE(largest(shown(1)), 2);
    window->setView(render::CanvasViews::Difference, false);
    window->POPbr[0]->setCurrentIndex(0);  // the blue gradient again
    window->POPbr_Change(0);
    window->ResetParameters();

    // Holding the blink key over a canvas shows the other image there, mapped; releasing it, its own.
    window->POPbr[1]->setCurrentIndex(0);  // the red gradient again
    window->POPbr_Change(1);
    const QImage own = shown(0);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window->CVbr[0], &enter);
    QKeyEvent press(QEvent::KeyPress, WindowOverlay::BlinkKey, Qt::NoModifier);
    QApplication::sendEvent(window->EF[0], &press);  // whatever has the focus
    EXPECT_TRUE(window->components().views.blink());
    EXPECT_NE(shown(0), own);
    QKeyEvent release(QEvent::KeyRelease, WindowOverlay::BlinkKey, Qt::NoModifier);
    QApplication::sendEvent(window->EF[0], &release);
    EXPECT_FALSE(window->components().views.blink());
    EXPECT_EQ(shown(0), own);
    EXPECT_EQ(window->EF[0]->text(), "0.0");  // the key typed nothing
}

TEST_F(CanvasViews, ResidualArrowsPointWhereTheTransformPutsThePartner) {
    window->menus().choose("ImageAutoFit");  // off: the pair keeps its residual
    click(0, 100, 128);
    // The red partner 3 canvas pixels right of where the identity puts it.
    window->Points.PointBRx[1][0] = 103.0 / 256;
    window->setView(render::CanvasViews::Arrows, true);
    window->components().viewWindow->setMagnification(20);
    const QImage arrows = shown(1);
    // On the red canvas, from the red point (103, 128) towards the mapped blue point (100, 128),
    // 20 times as long: its tip at (43, 128). Amber: between 1 and 5 pixels off.
    const QRgb shaft = arrows.pixel(70, 128), beyond = arrows.pixel(36, 128);
    EXPECT_GT(qRed(shaft), 200);
    EXPECT_GT(qGreen(shaft), 100);
    EXPECT_LT(qBlue(shaft), 80);
    EXPECT_NE(beyond, shaft);
    window->setView(render::CanvasViews::Arrows, false);
    EXPECT_EQ(shown(1), direct(1));
}

TEST_F(CanvasViews, AMovedOutlineLeavesTheBackgroundOfComposingAnew) {
    struct Change {
        int entry;
        const char* value;
    };
    const Change changes[] = {{geometry::BRotate, "30"}, {geometry::OffsetV, "12"}, {geometry::RScaleH, "140"},
                              {geometry::BSkewV, "40"},  {geometry::BRotate, "-75"}, {geometry::OffsetH, "-300"},
                              {geometry::RRotate, "1e12"}, {geometry::BRotate, "0"}};
    for (const Change& c : changes) {
        window->EF[c.entry]->setText(c.value);
        window->EFtimer_Action(c.entry);
        for (int side = 0; side < 2; ++side) {
            framework::Picture fresh(window->CanvasSize, window->CanvasSize);
            // Composed anew from the same image and place, through the one-step routine.
            const render::KeptImage& image = window->BRpictures[side][0];
            render::PixelRect dest = render::FitIntoSquare(image.width, image.height, window->CanvasSize);
            const QImage scaled = image.picture.image().scaled(dest.width, dest.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const render::PlacedRect at = render::ExactPlace(image.width, image.height, window->CanvasSize);
            render::ComposeBackground(fresh, side, true, &scaled, QRectF(at.left, at.top, at.width, at.height), *window->transform());
            EXPECT_EQ(window->CVbackground[side].image(), fresh.image()) << c.value << " side " << side;
        }
    }
}

// At every display size the image is drawn where the mapping of points puts it, and a click
// stands for the centre of the pixel pointed at: a click on a canvas pixel names the centre of
// the image area that pixel shows, and a dot of the image shows where its pair's point lies.
TEST_F(CanvasViews, AClickNamesTheCentreOfWhatThePixelShowsAtEverySize) {
    // A wide image (its top lies between canvas pixels at every size) with a dark dot whose
    // centre is image pixel (301.5, 201.5) and a light shading around it.
    QImage dotted(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) dotted.setPixel(x, y, qRgb(230, 230, 230));
    for (int y = 199; y < 204; ++y)
        for (int x = 299; x < 304; ++x) dotted.setPixel(x, y, qRgb(0, 0, 0));
    fixtures::WriteFile(dir.filePath("dotted.png"), fixtures::Encode(dotted, "png"));
    window->openImageFiles(0, {dir.filePath("dotted.png")});
    const geometry::ImageFrame frame{600, 400};
    for (int size : {256, 512, 1024}) {
        SCOPED_TRACE(size);
        window->ResizeWindow(size);
        window->ClearAlignmentPoints();
        const double S = size;
        // The dot's centre on the canvas, where the mapping puts it, against its drawn centre.
        const double wantX = frame.fractionX(301.5) * S, wantY = frame.fractionY(201.5) * S;
        const QImage background = window->CVbackground[0].image();
        double sx = 0, sy = 0, sw = 0;
        for (int y = int(wantY) - 12; y <= int(wantY) + 12; ++y)
            for (int x = int(wantX) - 12; x <= int(wantX) + 12; ++x) {
                const double w = std::max(0, 230 - qGray(background.pixel(x, y)));
                sx += w * (x + 0.5), sy += w * (y + 0.5), sw += w;
            }
        ASSERT_GT(sw, 0);
        EXPECT_NEAR(sx / sw, wantX, 0.1);
        EXPECT_NEAR(sy / sw, wantY, 0.1);
        // A click on any canvas pixel: the centre of the image area the pixel shows.
        for (const QPoint X : {QPoint(int(wantX), int(wantY)), QPoint(10, int(S) / 2), QPoint(int(S) - 7, int(S) / 3)}) {
            click(0, X.x(), X.y());
            const int k = window->Points.upperBound();
            const double left = frame.fractionX(0) * S, top = frame.fractionY(0) * S, perCanvas = 600 / S;
            EXPECT_NEAR(frame.pixelX(window->Points.PointBRx[0][k]), (X.x() + 0.5 - left) * perCanvas, 0.05);
            EXPECT_NEAR(frame.pixelY(window->Points.PointBRy[0][k]), (X.y() + 0.5 - top) * perCanvas, 0.05);
            window->CVbr_MouseExit(0);
        }
    }
}
