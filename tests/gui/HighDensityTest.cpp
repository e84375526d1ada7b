// Run with QT_SCALE_FACTOR=2 (two device pixels to a canvas pixel each way), or another factor
// such as 1.5 given in the environment.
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
    const double ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    EXPECT_EQ(window.canvasRatio(), ratio);
    render::SetKeptImageRatio(window.canvasRatio());
    window.ResizeWindow(512);
    const int device = int(512 * ratio);
    EXPECT_EQ(window.CVbackground[0].width(), device) << "the background at the screen's device pixels";
    QTemporaryDir dir;
    fixtures::WriteFile(dir.filePath("squares.png"), fixtures::Encode(Checkerboard(device), "png"));
    window.openImageFiles(0, {dir.filePath("squares.png")});
    EXPECT_EQ(window.BRpictures[0][0].picture.width(), device);  // kept at the device pixels shown
    QApplication::processEvents();

    // The canvas's 512 pixels are 512 x ratio device pixels, each showing one square.
    const QImage shown = window.CVbr[0]->backing();
    EXPECT_EQ(shown.width(), device);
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
    EXPECT_DOUBLE_EQ(window.Points.PointBRx[0][0], 100.5 / 512);  // the centre of the pixel clicked
    EXPECT_DOUBLE_EQ(window.Points.PointBRy[0][0], 200.5 / 512);
    // Markers are drawn at device resolution too: across the ring's outer edge, from the white
    // canvas into the blue ring, the colour changes within two device pixels (a ring drawn at
    // another ratio and scaled to this one smears it over three or more).
    window.ClearImages(0);
    window.Points.PointBRx[0][0] = 100.0 / 512;
    window.CVbr[0]->refresh();
    QApplication::processEvents();
    const QImage marked = window.CVbr[0]->backing();
    const int row = int(200 * ratio);
    int start = -1, end = -1;
    for (int x = int(100 * ratio) - int(16 * ratio); x < int(100 * ratio); ++x) {
        const QRgb p = marked.pixel(x, row);
        const bool white = qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245;
        if (!white && start < 0) start = x;
        if (start >= 0 && qRed(p) < 10 && qGreen(p) < 10 && qBlue(p) > 245) {
            end = x;
            break;
        }
    }
    ASSERT_GE(start, 0) << "no ring";
    ASSERT_GE(end, 0) << "no pure blue in the ring";
    EXPECT_LE(end - start, 2) << "the ring's edge is blurred";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariable("QT_SCALE_FACTOR").isEmpty()) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
