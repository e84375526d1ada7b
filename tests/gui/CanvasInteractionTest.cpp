/*
 * Drives the main window from WindowFixture through real Qt mouse and key events, and at times
 * through its canvas handlers directly. The checks cover point pairs, line strokes, menus, the
 * cursor ghost, the fit fields and delayed field input. Setting window->TP's index picks the mode:
 * 1 is used for drawing lines, 2 for navigating, and the default mode adds point pairs on clicks.
 * Helpers turn canvas pixels into window points so events reach the canvas as a pointer would.
 * Pixels are checked in each canvas's backing image, sometimes against a full repaint done off
 * screen.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include "geometry/Parameters.h"
#include "gui/WindowFixture.h"

namespace {

// The window driven through Qt's own mouse events, at display size 256.
class CanvasInteraction : public WindowFixture {
protected:
    // Each test starts from a freshly opened window.
    void SetUp() override { open(); }

    // A window point of canvas `side`'s pixel (x, y).
    QPoint at(int side, int x, int y) const {
        // QTest sends events to the window handle, so the canvas-local pixel is converted into
        // window coordinates.
        return window->CVbr[side]->mapTo(window.get(), QPoint(x, y));
    }
    QWindow* handle() const { return window->windowHandle(); }
    void press(int side, int x, int y) {
        // Moving there first gives the hover move a real pointer would send before pressing.
        QTest::mouseMove(handle(), at(side, x, y));
        QTest::mousePress(handle(), Qt::LeftButton, {}, at(side, x, y));
    }
    void dragTo(int side, int x, int y) { QTest::mouseMove(handle(), at(side, x, y)); }
    void release(int side, int x, int y) {
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, at(side, x, y));
    }
    void click(int side, int x, int y) {
        press(side, x, y);
        release(side, x, y);
    }
    // Reads the backing image, that is what has been drawn so far without waiting for a repaint.
    QRgb shown(int side, int x, int y) const { return window->CVbr[side]->backing().pixel(x, y); }
    void leave(int side) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(window->CVbr[side], &event);
    }
    void paintBlock(int side, QColor color) {
        // Drawing through graphics() writes into the backing image at once. The red block is there
        // to show which pixels a later restore rewrites.
        framework::Graphics g = window->CVbr[side]->graphics();
        g.painter().fillRect(QRect(0, 0, 256, 256), color);
    }
};

const QRgb Red = qRgb(255, 0, 0), White = qRgb(255, 255, 255);

// What a full repaint of the canvas would show now.
QImage FullPaint(WindowOverlay& w, int side) {
    // Paints a fresh surface with the window's own paint routine, giving a reference to compare
    // with the backing image pixel for pixel.
    QImage surface(w.CanvasSize, w.CanvasSize, QImage::Format_RGB32);
    framework::Graphics g(&surface);
    w.CVbr_Paint(side, g);
    return surface;
}

}  // namespace

TEST_F(CanvasInteraction, ClicksAddPairsAndAReleaseThatDeletesStillFits) {
    click(0, 60, 60);
    click(1, 150, 100);
    ASSERT_EQ(window->Points.upperBound(), 1);
    // Pixel 150 stands for its centre, 150.5, in units of the 256-pixel canvas.
    EXPECT_EQ(window->Points.PointBRx[1][1], 150.5 / 256.0);  // the centre of the pixel clicked
    EXPECT_EQ(window->CVbr[1]->cursor().shape(), Qt::OpenHandCursor);

    // A value the refit after the deletion can be seen to overwrite.
    window->EF[4]->setText("55");
    press(1, 150, 100);  // grabs pair 1
    EXPECT_EQ(window->CVbr[1]->cursor().shape(), Qt::BlankCursor);
    dragTo(1, 300, 100);
    // x = 300 lies past the 256-pixel canvas, so the release deletes the grabbed pair. upperBound
    // holds the last index: 0 now means no pairs remain after the one that was deleted, and -1
    // means empty.
    release(1, 300, 100);  // off the canvas: the pair goes
    EXPECT_EQ(window->Points.upperBound(), 0);
    EXPECT_EQ(window->EF[4]->text(), "100.0") << "the fit rewrote the fields";
}

TEST_F(CanvasInteraction, NavigatePressIsNotTakenAndDrawsNothing) {
    window->TP->setCurrentIndex(2);
    // Returning false means the canvas does not take the press, so no drag or release follows.
    EXPECT_FALSE(window->CVbr_MouseDown(0, 10, 10));
    click(0, 20, 20);
    EXPECT_EQ(window->Points.upperBound(), -1);
    // Counts hold the last index, so -1 on each side means no lines.
    EXPECT_EQ(window->Lines.BRCount, (std::array<int, 2>{-1, -1}));
}

TEST_F(CanvasInteraction, StrokesDrawAtOnceOnBothCanvasesAndClearAllDisablesTheButtons) {
    window->TP->setCurrentIndex(1);
    QApplication::processEvents();
    press(0, 40, 50);
    dragTo(0, 120, 50);
    release(0, 120, 50);
    // Without a repaint: the segment is on both canvases, mapped (here the identity) on the red.
    for (int side : {0, 1}) {
        const QRgb c = shown(side, 80, 50);
        EXPECT_EQ(qBlue(c), 255);
        EXPECT_LT(qRed(c), 100);
    }
    // The second stroke is drawn with CBreversed checked, and it still adds a line on both
    // canvases.
    window->CBreversed->setChecked(true);
    press(0, 40, 150);
    dragTo(0, 60, 150);
    release(0, 60, 150);
    EXPECT_EQ(window->Lines.BRCount, (std::array<int, 2>{1, 1}));
    for (int side : {0, 1}) {
        EXPECT_TRUE(window->UndoBr[side]->isEnabled());
        EXPECT_TRUE(window->ClearLinesBR[side]->isEnabled());
    }
    window->menus().choose("EditClearBoth");
    for (int side : {0, 1}) {
        EXPECT_EQ(window->Lines.BRCount[side], -1);
        EXPECT_FALSE(window->UndoBr[side]->isEnabled());
        EXPECT_FALSE(window->ClearLinesBR[side]->isEnabled());
    }
}

TEST_F(CanvasInteraction, UndoButtonRemovesTheLastStrokeAndDisablesItselfWhenEmpty) {
    window->TP->setCurrentIndex(1);
    // In line mode a click is a press and release at one point, and each click adds a stroke, so
    // BRCount reaches 1.
    click(1, 10, 10);
    click(1, 30, 30);
    QTest::mouseClick(window->UndoBr[1], Qt::LeftButton);
    EXPECT_EQ(window->Lines.BRCount[1], 0);
    EXPECT_TRUE(window->UndoBr[1]->isEnabled());
    QTest::mouseClick(window->UndoBr[1], Qt::LeftButton);
    EXPECT_EQ(window->Lines.BRCount[1], -1);
    EXPECT_FALSE(window->UndoBr[1]->isEnabled());
    EXPECT_FALSE(window->ClearLinesBR[1]->isEnabled());
}

TEST_F(CanvasInteraction, GhostRestoresFromTheBackgroundAndDrawsOnePixelUpAndLeft) {
    ASSERT_EQ(window->whitecursorpng.width(), 11);
    ASSERT_EQ(window->whitecursorpng.height(), 16);
    window->TP->setCurrentIndex(2);
    QApplication::processEvents();
    paintBlock(1, Qt::red);  // stands for anything drawn over the background
    // A move over canvas 0 draws the ghost on canvas 1. The first restore rewrites an 11 by 16
    // block at (0, 0) from the background, so pixels just past it stay red.
    window->CVbr_MouseMove(0, 100, 100);
    EXPECT_EQ(shown(1, 5, 5), White) << "the first restore is the block at (0, 0)";
    EXPECT_EQ(shown(1, 10, 15), White);
    EXPECT_EQ(shown(1, 11, 5), Red);
    EXPECT_EQ(shown(1, 5, 16), Red);
    // The ghost's top-left is at (99, 99): its tip, pixel (1, 1), marks (100, 100).
    EXPECT_EQ(shown(1, 100, 100), window->whitecursorpng.image().pixel(1, 1) | 0xff000000u);
    EXPECT_NE(shown(1, 100, 100), Red);
    EXPECT_EQ(shown(1, 99, 99), Red) << "pure white pixels of the ghost are left out";

    // In modes 0 and 1, leaving canvas 0 restores the ghost's area from the background. (98, 98)
    // lies outside that area and keeps the block's red.
    for (int mode : {0, 1}) {
        window->TP->setCurrentIndex(mode);
        QApplication::processEvents();
        paintBlock(1, Qt::red);
        leave(0);
        EXPECT_EQ(shown(1, 100, 100), White) << "mode " << mode;
        EXPECT_EQ(shown(1, 98, 98), Red);
    }
}

TEST_F(CanvasInteraction, GhostReadOutShowsTheElapsedMilliseconds) {
    window->TP->setCurrentIndex(2);
    struct Case {
        double stepMicroseconds;
        const char* text;
    } cases[] = {{70, "0.07 ms"}, {12500, "12.50 ms"}, {350, "0.35 ms"}};
    for (const Case& c : cases) {
        // Sets the step of the fixture clock in microseconds. The cases show the readout in
        // milliseconds with two decimals: 12500 reads "12.50 ms".
        platform->clockStep = c.stepMicroseconds;
        window->CVbr_MouseMove(1, 30, 40);
        EXPECT_EQ(window->ST[14]->text(), c.text);
    }
}

TEST_F(CanvasInteraction, TypedValueAppliesOnlyTwoSecondsAfterTheLastKeystroke) {
    window->EF[2]->setFocus();
    window->EF[2]->selectAll();
    QTest::keyClicks(window->EF[2], "12.5");
    // Each keystroke restarts a two-second wait. At 1.5 s the value has not changed; by 2.2 s it
    // has.
    QTest::qWait(1500);
    EXPECT_EQ(window->EFvalue[2], 0.0);
    QTest::qWait(700);
    EXPECT_EQ(window->EFvalue[2], 12.5);
    EXPECT_EQ(window->EF[2]->text(), "12.5");
}

TEST_F(CanvasInteraction, PositionsAreTruncatedTowardZero) {
    window->TP->setCurrentIndex(1);
    // The press lands inside at (10.7, 20.9) and the drag outside at (-0.6, 30.2). Truncation
    // gives (10, 20) and (0, 30): -0.6 becomes 0, not -1 as flooring would give.
    const QPointF inside(10.7, 20.9), global = window->CVbr[0]->mapToGlobal(inside);
    QMouseEvent pressEvent(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(window->CVbr[0], &pressEvent);
    const QPointF outside(-0.6, 30.2);
    QMouseEvent dragEvent(QEvent::MouseMove, outside, window->CVbr[0]->mapToGlobal(outside),
                          Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(window->CVbr[0], &dragEvent);
    ASSERT_EQ(window->Lines.BRCount[0], 1);
    EXPECT_EQ(window->Lines.BRLines[0][0][0], 10 / 256.0);
    EXPECT_EQ(window->Lines.BRLines[0][0][1], 20 / 256.0);
    EXPECT_EQ(window->Lines.BRLines[0][1][2], 0.0);
    EXPECT_EQ(window->Lines.BRLines[0][1][3], 30 / 256.0);
}

TEST_F(CanvasInteraction, DraggingRepaintsOnlyAroundThePointWithTheSamePixelsAsAFullRepaint) {
    window->menus().setChecked("ImageAutoFit", false);
    // Set straight into EFvalue, so the partners sit off their points and connecting lines are
    // drawn too.
    window->EFvalue[geometry::BRotate] = 7;  // partners off their points: connecting lines show
    for (auto [x, y] : {std::pair{40, 40}, {60, 50}, {200, 120}, {120, 200}}) {
        click(0, x, y);
        leave(0);
    }
    QApplication::processEvents();
    int fullPaints = 0;
    // Wraps the existing paint handler to count paints with an empty clip rectangle, taken here as
    // whole-canvas paints. During the drag that count must stay 0.
    window->CVbr[0]->onPaint = [&, paint = window->CVbr[0]->onPaint](framework::Graphics& g) {
        fullPaints += g.painter().clipBoundingRect().isEmpty();
        paint(g);
    };
    press(0, 60, 50);
    // One target, -30, lies off the canvas, so clipping at the edge is covered too.
    for (auto [x, y] : {std::pair{70, 60}, {110, 100}, {45, 42}, {-30, 80}, {150, 150}}) {
        dragTo(0, x, y);
        QApplication::processEvents();
        ASSERT_EQ(window->CVbr[0]->backing(), FullPaint(*window, 0)) << "after a drag to " << x << "," << y;
    }
    EXPECT_EQ(fullPaints, 0);
    release(0, 150, 150);
    QApplication::processEvents();
    EXPECT_EQ(window->CVbr[0]->backing(), FullPaint(*window, 0));
}

TEST_F(CanvasInteraction, PenAndSmoothingItemsSetTheLinesAndTheirCheckMarks) {
    framework::MenuBar& m = window->menus();
    // The three pen items act as one choice: only the chosen item is checked.
    for (int pen : {3, 1, 2}) {
        m.choose(QStringLiteral("SizePen%1").arg(pen));
        EXPECT_EQ(window->PenSize, pen);
        for (int other = 1; other <= 3; ++other)
            EXPECT_EQ(m.checked(QStringLiteral("SizePen%1").arg(other)), other == pen);
    }
    EXPECT_TRUE(m.checked("SizeSmoothLines"));
    // SizeSmoothLines toggles, and NotSmoothLines holds the opposite of its check mark.
    m.choose("SizeSmoothLines");
    EXPECT_FALSE(m.checked("SizeSmoothLines"));
    EXPECT_TRUE(window->NotSmoothLines);
    m.choose("SizeSmoothLines");
    EXPECT_TRUE(m.checked("SizeSmoothLines"));
    EXPECT_FALSE(window->NotSmoothLines);
}

TEST_F(CanvasInteraction, ClearingThePointsForgetsTheHoverAndBlanksTheFitLine) {
    click(0, 100, 100);  // the pointer rests on pair 0
    // A value that clearing the points must blank.
    window->ST[12]->setText("5");
    window->menus().choose("EditClearAlignmentPoints");
    EXPECT_EQ(window->Points.upperBound(), -1);
    EXPECT_TRUE(window->Tools.pointTool.CursorIsNormal);
    EXPECT_EQ(window->ST[12]->text(), "");
    click(0, 100, 100);  // adds a new pair rather than grabbing the gone one
    EXPECT_EQ(window->Points.upperBound(), 0);
}
