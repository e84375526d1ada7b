/*
 * Places one framework::Canvas at (50, 50), 100 by 100, inside a 300 by 300 window and logs every
 * callback as text. Tests then compare logs in canvas-relative coordinates: the window point (60,
 * 70) reads as 10,20. The tests cover a press the canvas takes, one it refuses, leaving the
 * canvas, and drawing outside the paint handler.
 */
#include <gtest/gtest.h>

#include "gui/QtPrinters.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "framework/Canvas.h"

namespace {

// A canvas inside a window, with every mouse event it reports written down.
struct CanvasHarness {
    // The window is the canvas's Qt parent and so owns it; the raw pointer is never deleted here.
    CanvasHarness() : canvas(new framework::Canvas(1, &window)) {
        window.resize(300, 300);
        canvas->setGeometry(50, 50, 100, 100);
        canvas->onMouseDown = [this](int x, int y) {
            log << QStringLiteral("down %1,%2").arg(x).arg(y);
            // The handler's return value decides whether the canvas takes the press; tests turn
            // takePress off to refuse it.
            return takePress;
        };
        canvas->onMouseDrag = [this](int x, int y) { log << QStringLiteral("drag %1,%2").arg(x).arg(y); };
        canvas->onMouseUp = [this](int x, int y) { log << QStringLiteral("up %1,%2").arg(x).arg(y); };
        canvas->onMouseMove = [this](int x, int y) { log << QStringLiteral("move %1,%2").arg(x).arg(y); };
        canvas->onMouseExit = [this] { log << "exit"; };
        window.show();
        // Waits until the window is exposed, so the simulated events are delivered.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWindow* handle() { return window.windowHandle(); }

    QWidget window;
    framework::Canvas* canvas;
    bool takePress = true;
    QStringList log;
};

}  // namespace

TEST(Canvas, TakenPressSendsDragsAndReleaseRelativeToTheCanvasAlsoOutside) {
    CanvasHarness h;
    QTest::mouseMove(h.handle(), QPoint(60, 70));
    QTest::mousePress(h.handle(), Qt::LeftButton, {}, QPoint(60, 70));
    QTest::mouseMove(h.handle(), QPoint(200, 30));  // outside the canvas
    // The release at (20, 210) reads as -30,160, outside the canvas. A taken press keeps reporting
    // outside its bounds.
    QTest::mouseRelease(h.handle(), Qt::LeftButton, {}, QPoint(20, 210));
    // Releasing elsewhere first reports the pointer's way there as a drag.
    EXPECT_EQ(h.log.mid(0, 5), (QStringList{"move 10,20", "down 10,20", "drag 150,-20",
                                            "drag -30,160", "up -30,160"}));
}

TEST(Canvas, RefusedPressSendsNoDragAndNoRelease) {
    CanvasHarness h;
    h.takePress = false;
    QTest::mouseMove(h.handle(), QPoint(60, 70));
    h.log.clear();
    QTest::mousePress(h.handle(), Qt::LeftButton, {}, QPoint(60, 70));
    QTest::mouseMove(h.handle(), QPoint(70, 80));
    QTest::mouseRelease(h.handle(), Qt::LeftButton, {}, QPoint(70, 80));
    QTest::mouseMove(h.handle(), QPoint(75, 85));  // no button down: a move again
    // Moves while the refused button is still held are not reported at all. Reporting returns only
    // once the button is up.
    EXPECT_EQ(h.log, (QStringList{"down 10,20", "move 25,35"}));
}

TEST(Canvas, LeavingReportsExit) {
    CanvasHarness h;
    QTest::mouseMove(h.handle(), QPoint(60, 70));
    // (250, 250) is outside the canvas, so the last entry is the exit.
    QTest::mouseMove(h.handle(), QPoint(250, 250));
    EXPECT_EQ(h.log.first(), "move 10,20");
    EXPECT_EQ(h.log.last(), "exit");
}

TEST(Canvas, DrawingOutsideThePaintHandlerShowsInTheBackingImage) {
    CanvasHarness h;
    int paints = 0;
    h.canvas->onPaint = [&](framework::Graphics& g) {
        ++paints;
        g.foreColor = framework::Color{0, 0, 255};
        g.fillRect(0, 0, 10, 10);
    };
    h.canvas->refresh();
    QApplication::processEvents();
    const int paintsBefore = paints;
    {
        framework::Graphics g = h.canvas->graphics();
        g.foreColor = framework::Color{255, 0, 0};
        g.fillRect(40, 40, 5, 5);
    }
    QApplication::processEvents();
    // Drawing through graphics() lands in the backing image and on screen, as grab shows, without
    // running the paint handler again.
    EXPECT_EQ(paints, paintsBefore);  // the paint handler did not run again
    EXPECT_EQ(h.canvas->backing().pixel(42, 42), qRgb(255, 0, 0));
    EXPECT_EQ(h.canvas->backing().pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(h.canvas->grab().toImage().pixel(42, 42), qRgb(255, 0, 0));

    // refresh clears the backing image to white before the handler paints, so the red square goes.
    h.canvas->refresh();  // a refresh erases and paints anew
    QApplication::processEvents();
    EXPECT_EQ(h.canvas->backing().pixel(42, 42), qRgb(255, 255, 255));
}
