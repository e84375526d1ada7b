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

// The one paint routine of a canvas: in "Draw Lines" the kept line pictures give the pixels of
// the scene painted whole, as lines are added, the transform moves and the pen changes.
TEST(CanvasCompositor, TheKeptLinePictureIsTheScenePaintedWhole) {
    std::array<render::CanvasCompositor, 2> compositors;
    std::array<framework::Picture, 2> backgrounds{framework::Picture(256, 256), framework::Picture(256, 256)};
    std::array<std::vector<geometry::Segment>, 2> lines;
    geometry::ParameterVector parameters = geometry::DefaultParameters;
    int pen = 2;
    unsigned revision = 0;
    auto sceneOf = [&](int side) {
        render::CanvasScene scene;
        scene.side = side;
        scene.mode = 1;
        scene.background = &backgrounds[side];
        scene.lines = {lines[0], lines[1]};
        scene.linesRevision = revision;
        scene.mapping = geometry::MappingOf(parameters);
        scene.sideColors = {framework::Color{0, 0, 255}, framework::Color{255, 0, 0}};
        scene.penSize = pen;
        return scene;
    };
    auto compose = [&] {
        for (int side = 0; side < 2; ++side)
            compositors[side].composeBackground(backgrounds[side], side, false, {}, 256, 1.0,
                                                *geometry::MappingOf(parameters), true);
    };
    auto samePixels = [&](const char* step) {
        for (int side = 0; side < 2; ++side) {
            framework::Picture kept(256, 256), direct(256, 256);
            framework::Graphics g = kept.graphics();
            render::PaintCanvasOf(g, side, compositors, sceneOf, true);
            framework::Graphics d = direct.graphics();
            render::PaintCanvas(d, sceneOf(side));
            EXPECT_EQ(kept.image(), direct.image()) << step << ", side " << side;
        }
    };
    compose();
    samePixels("no lines");
    for (int k = 0; k < 6; ++k) {
        const double t = k / 6.0;
        lines[k % 2].push_back({0.1 + t, 0.2, 0.5, 0.3 + t, k == 0 ? 1.0 : 0.0});
        ++revision;
        samePixels("a segment added");
    }
    parameters[geometry::BRotate] = 9;
    compose();
    samePixels("the transform moved");
    pen = 3;
    samePixels("another pen");
}
