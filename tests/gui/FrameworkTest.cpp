#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "framework/Canvas.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/WindowInstance.h"
#include "framework/WindowPicture.h"

using framework::Color;
using framework::Picture;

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
        g.drawPicture(source, 6, 6, 4, 4, 0, 0, 2, 2);
    }
    EXPECT_EQ(target.pixel(1, 1), (Color{255, 0, 0}));
    EXPECT_EQ(target.pixel(4, 3), (Color{255, 0, 0}));
    EXPECT_EQ(target.pixel(5, 3), (Color{255, 255, 255}));
    EXPECT_EQ(target.pixel(4, 4), (Color{255, 255, 255}));
    EXPECT_EQ(target.pixel(2, 2), (Color{255, 255, 255}));
    EXPECT_EQ(target.pixel(9, 9).blue, 255);
    EXPECT_LT(target.pixel(9, 9).red, 128);
}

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
    QApplication::processEvents();
    const Picture shot = framework::DrawWindowIntoPicture(&window);
    EXPECT_EQ(shot.width(), 60);
    EXPECT_EQ(shot.height(), 40);
    EXPECT_EQ(shot.pixel(15, 15), (Color{0, 128, 0}));
    EXPECT_EQ(shot.pixel(5, 5), (Color{255, 255, 255}));
}

TEST(WindowInstance, OneInstanceUntilClosed) {
    framework::WindowInstance<QLabel> instance;
    QLabel& first = instance.get();
    EXPECT_EQ(&instance.get(), &first);
    first.show();
    first.close();  // deleted later, on the event loop
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(instance.exists());
    QLabel& second = instance.get();
    EXPECT_TRUE(instance.exists());
    second.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
