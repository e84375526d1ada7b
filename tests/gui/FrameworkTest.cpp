/*
 * Tests of the drawing framework: Picture's transparent mode, outlines and scaled pictures, and
 * capturing a shown widget with DrawWindowIntoPicture. WindowInstance must keep one window until
 * it is closed. Batched lines and kept-picture ovals must match drawing each line alone or
 * stroking each oval with QPainter, pixel for pixel. Each Graphics lives in its own braces, and
 * pixels are read only after it goes out of scope.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <random>

#include "framework/Canvas.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/WindowInstance.h"
#include "framework/WindowPicture.h"

using framework::Color;
using framework::Picture;

// Only pure white 255,255,255 is skipped in transparent mode; 254,255,255 is drawn. With
// transparency off, white is drawn too.
TEST(Picture, TransparentModeLeavesPureWhiteUndrawn) {
    Picture target(4, 1);
    {
        framework::Graphics g = target.graphics();
        g.foreColor = Color{10, 20, 30};
        g.fillRect(0, 0, 4, 1);
    }
    Picture stamp(2, 1);
    stamp.setPixel(0, 0, Color{255, 255, 255});
    stamp.setPixel(1, 0, Color{254, 255, 255});
    stamp.setTransparent(true);
    {
        framework::Graphics g = target.graphics();
        g.drawPicture(stamp, 1, 0);
    }
    EXPECT_EQ(target.pixel(1, 0), (Color{10, 20, 30}));    // white left out
    EXPECT_EQ(target.pixel(2, 0), (Color{254, 255, 255}));  // nearly white is drawn
    stamp.setTransparent(false);
    {
        framework::Graphics g = target.graphics();
        g.drawPicture(stamp, 1, 0);
    }
    EXPECT_EQ(target.pixel(1, 0), (Color{255, 255, 255}));
}

TEST(Picture, OutlinesLieInsideTheirBoxAndPicturesScaleIntoRectangles) {
    Picture target(10, 10);
    Picture source(2, 2);
    source.setPixel(1, 1, Color{0, 0, 255});
    {
        framework::Graphics g = target.graphics();
        g.useOldRenderer = true;
        g.foreColor = Color{255, 0, 0};
        g.drawRect(1, 1, 4, 3);  // pixels 1..4 by 1..3
        // The 2 x 2 source is stretched over 6..9 each way, two target pixels per source pixel, so
        // source pixel (1,1) lands on 8..9 and (9,9) comes out blue.
        g.drawPicture(source, 6, 6, 4, 4, 0, 0, 2, 2);
    }
    EXPECT_EQ(target.pixel(1, 1), (Color{255, 0, 0}));
    EXPECT_EQ(target.pixel(4, 3), (Color{255, 0, 0}));
    EXPECT_EQ(target.pixel(5, 3), (Color{255, 255, 255}));
    EXPECT_EQ(target.pixel(4, 4), (Color{255, 255, 255}));
    // Inside the outline stays white: drawRect strokes the box and does not fill it.
    EXPECT_EQ(target.pixel(2, 2), (Color{255, 255, 255}));
    EXPECT_EQ(target.pixel(9, 9).blue, 255);
    EXPECT_LT(target.pixel(9, 9).red, 128);
}

// The canvas covers 10..29 each way, so (15,15) must show its green and (5,5) the white window
// behind it.
TEST(WindowPicture, HoldsTheControlsAsShown) {
    QWidget window;
    window.resize(60, 40);
    window.setStyleSheet("background: white");
    auto* canvas = new framework::Canvas(0, &window);
    canvas->setGeometry(10, 10, 20, 20);
    canvas->onPaint = [](framework::Graphics& g) {
        g.foreColor = Color{0, 128, 0};
        g.fillRect(0, 0, 20, 20);
    };
    window.show();
    // Lets the shown window and its canvas paint before the capture.
    QApplication::processEvents();
    const Picture shot = framework::DrawWindowIntoPicture(&window);
    EXPECT_EQ(shot.width(), 60);
    EXPECT_EQ(shot.height(), 40);
    EXPECT_EQ(shot.pixel(15, 15), (Color{0, 128, 0}));
    EXPECT_EQ(shot.pixel(5, 5), (Color{255, 255, 255}));
}

// get returns the same label while it lives. After close and its deferred deletion, exists is
// false and get makes a new one.
TEST(WindowInstance, OneInstanceUntilClosed) {
    framework::WindowInstance<QLabel> instance;
    QLabel& first = instance.get();
    EXPECT_EQ(&instance.get(), &first);
    first.show();
    first.close();  // deleted later, on the event loop
    // Runs the pending deferred deletions now, so the closed label is gone before exists is
    // checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(instance.exists());
    QLabel& second = instance.get();
    EXPECT_TRUE(instance.exists());
    second.close();
    // Deletes the second label too, so none outlives the test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Graphics, ManyLinesAtOnceGiveThePixelsOfDrawingThemOneByOne) {
    // Short and long lines, some leaving the picture, over a shaded picture so that every blend
    // shows.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anywhere(-20, 320), step(-6, 6);
    std::vector<framework::Graphics::Line> lines;
    for (int i = 0; i < 6000; ++i) {
        // Every third line starts within 6 rows of row 145, so many of them cross and overlap
        // there. Coordinates from -20 to 320 run past the 300-pixel picture.
        const int x = anywhere(random), y = i % 3 == 0 ? 145 + step(random) : anywhere(random);
        const bool longOne = i % 50 == 0;
        // Every 50th line has its step multiplied by 40, up to 240 pixels each way; the others
        // move at most 6.
        lines.push_back({x, y, x + step(random) * (longOne ? 40 : 1), y + step(random) * (longOne ? 40 : 1)});
    }
    QImage shaded(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) shaded.setPixel(x, y, qRgb(x * 255 / 300, y * 255 / 300, 128));

    // Both renderers with pens 1 to 3, each combination drawn on fresh copies of the same shaded
    // image.
    for (bool oldRenderer : {false, true}) {
        for (int pen = 1; pen <= 3; ++pen) {
            SCOPED_TRACE(testing::Message() << "pen " << pen << (oldRenderer ? ", old renderer" : ""));
            QImage together = shaded.copy(), oneByOne = shaded.copy();
            auto prepare = [&](framework::Graphics& g) {
                g.penWidth = g.penHeight = pen;
                g.foreColor = Color{0, 0, 255};
                g.useOldRenderer = oldRenderer;
            };
            {
                framework::Graphics g(&together);
                prepare(g);
                g.drawLines(lines);
            }
            {
                framework::Graphics g(&oneByOne);
                prepare(g);
                for (const auto& l : lines) g.drawLine(l.x1, l.y1, l.x2, l.y2);
            }
            ASSERT_EQ(together, oneByOne);
        }
    }
}

// Ovals are blended from a kept picture of one: the pixels must be those of stroking each oval
// in place (smoothed, 32-bit surface), over any background, where ovals overlap and under a clip.
TEST(Graphics, OvalsFromAKeptPictureGiveThePixelsOfStrokingThem) {
    // A fixed seed of 3 gives every run the same noise background, so each blend of the oval edges
    // differs from its neighbours.
    std::mt19937 random(3);
    QImage background(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) background.setPixel(x, y, qRgb(random() % 256, random() % 256, random() % 256));
    struct Case {
        int pen;
        framework::Color color;
        int size;
    };
    // Cases mix pens 2 and 3, sizes 9 to 64, and colours including grey, black and white.
    const Case cases[] = {{3, {153, 153, 153}, 21}, {3, {0, 0, 255}, 21}, {3, {255, 0, 0}, 21}, {2, {255, 140, 0}, 29},
                          {2, {0, 0, 0}, 35},       {3, {12, 200, 40}, 9},  {2, {255, 255, 255}, 64}};
    for (const Case& c : cases) {
        for (bool clipped : {false, true}) {
            QImage kept = background, stroked = background;
            {
                framework::Graphics g(&kept);
                if (clipped) g.setClip(QRect(40, 30, 120, 150));
                g.useOldRenderer = false;
                g.penWidth = g.penHeight = c.pen;
                g.foreColor = c.color;
                // Ovals step 11 right and 9 down. At sizes of 21 and more, neighbours overlap, and
                // the last ones run past the picture's edge.
                for (int i = 0; i < 25; ++i) g.drawOval(5 + i * 11, 3 + i * 9, c.size, c.size);
            }
            {
                QPainter p(&stroked);
                if (clipped) p.setClipRect(QRect(40, 30, 120, 150));
                QPen pen(QColor(c.color.red, c.color.green, c.color.blue));
                pen.setWidthF(c.pen);
                pen.setCapStyle(Qt::SquareCap);
                pen.setJoinStyle(Qt::MiterJoin);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.setRenderHint(QPainter::Antialiasing, true);
                const double h = c.pen / 2.0;
                // Each ellipse is inset by half the pen. For pen 3 and size 21 at (5,3), the
                // ellipse is 6.5,4.5 wide 18, so the stroke's outer edge spans x 5 to 26, exactly
                // the 21-pixel box.
                for (int i = 0; i < 25; ++i) p.drawEllipse(QRectF(5 + i * 11 + h, 3 + i * 9 + h, c.size - c.pen, c.size - c.pen));
            }
            // QImage equality compares every pixel exactly; no tolerance is allowed.
            EXPECT_EQ(kept, stroked) << "pen " << c.pen << " size " << c.size << (clipped ? " clipped" : "");
        }
    }
}
