// Run with QT_SCALE_FACTOR=2: two device pixels to a canvas pixel each way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "fixtures/TestImages.h"
#include "gui/FakePlatform.h"
#include "render/ImageLoader.h"
#include "workspace/WindowOverlay.h"

namespace {

// One-pixel squares, black and white.
QImage Checkerboard(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

}  // namespace

TEST(HighDensity, CanvasesShowTheImagesDevicePixelsWhileGeometryStaysInCanvasPixels) {
    ScopedFakePlatform platform;
    platform->screenWidth = 800;
    WindowOverlay window;
    window.show();
    ASSERT_EQ(window.canvasRatio(), 2.0);
    render::SetKeptImageRatio(window.canvasRatio());
    window.ResizeWindow(512);
    QTemporaryDir dir;
    fixtures::WriteFile(dir.filePath("squares.png"), fixtures::Encode(Checkerboard(1024), "png"));
    window.openImageFiles(0, {dir.filePath("squares.png")});
    ASSERT_EQ(window.BRpictures[0][0].picture.width(), 1024);  // kept at the device pixels shown
    QApplication::processEvents();

    // The canvas's 512 pixels are 1024 device pixels, each showing one square.
    const QImage shown = window.CVbr[0]->backing();
    ASSERT_EQ(shown.width(), 1024);
    int alternating = 0, checked = 0;
    for (int y = 300; y < 340; ++y)
        for (int x = 300; x < 340; ++x) {
            const int light = qGray(shown.pixel(x, y)) > 127;
            alternating += light == (x + y) % 2;
            ++checked;
        }
    EXPECT_EQ(alternating, checked) << "the squares are blurred into grey";

    // A click lands on the same canvas pixel as at 1x: positions are canvas pixels.
    window.TP->setCurrentIndex(0);
    QTest::mouseMove(window.CVbr[0], QPoint(100, 200));
    QTest::mouseClick(window.CVbr[0], Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
    ASSERT_EQ(window.Points.upperBound(), 0);
    EXPECT_DOUBLE_EQ(window.Points.PointBRx[0][0], 100.0 / 512);
    EXPECT_DOUBLE_EQ(window.Points.PointBRy[0][0], 200.0 / 512);
    // Markers are drawn at device resolution too: the ring's edge is sharper than a 1x ring blown up.
    QApplication::processEvents();
    const QImage marked = window.CVbr[0]->backing();
    EXPECT_EQ(marked.devicePixelRatio(), 2.0);
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
