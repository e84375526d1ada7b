#include <gtest/gtest.h>

#include <QImage>

#include "render/CanvasCompositor.h"

// One canvas's kept pictures, without a window: the background composed with what was kept
// gives the pixels of one composed whole, whatever changed in between (the transform, the image,
// the size), and each composition is counted.
TEST(CanvasCompositor, KeptPicturesGiveThePixelsOfAWholeComposition) {
    QImage photo(300, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 300; ++x) photo.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 179, 90));
    QImage other = photo.mirrored(true, false);
    render::CanvasCompositor kept, whole;
    framework::Picture keptBackground(256, 256), wholeBackground(256, 256);
    geometry::ParameterVector parameters = geometry::DefaultParameters;
    struct Step {
        const char* name;
        const QImage* image;
        double rotate;
        int size;
    };
    const Step steps[] = {{"first", &photo, 0, 256},  {"turned", &photo, 12, 256}, {"turned more", &photo, -30, 256},
                          {"another image", &other, -30, 256}, {"a larger size", &other, 5, 512}};
    unsigned revision = kept.revision();
    for (const Step& step : steps) {
        parameters[geometry::BRotate] = step.rotate;
        if (keptBackground.unitWidth() != step.size) {
            keptBackground = framework::Picture(step.size, step.size);
            wholeBackground = framework::Picture(step.size, step.size);
        }
        const render::CanvasCompositor::Shown shown{step.image, 300, 180};
        kept.composeBackground(keptBackground, 1, true, shown, step.size, 1.0, geometry::ParameterMapping(parameters), true);
        whole.composeBackground(wholeBackground, 1, true, shown, step.size, 1.0, geometry::ParameterMapping(parameters), false);
        EXPECT_EQ(keptBackground.image(), wholeBackground.image()) << step.name;
        EXPECT_EQ(kept.revision(), ++revision) << step.name;
        ASSERT_NE(kept.imageShown(), nullptr);
        EXPECT_DOUBLE_EQ(kept.imageAt().top(), 60.0 / 300 * step.size) << "placed where the mapping puts it";
    }
    // No image: a white square with the grey outline, nothing shown to overlay.
    kept.composeBackground(keptBackground, 1, false, {}, 512, 1.0, geometry::ParameterMapping(parameters), true);
    EXPECT_EQ(kept.imageShown(), nullptr);
    EXPECT_EQ(keptBackground.image().pixel(2, 2), qRgb(255, 255, 255));
}
