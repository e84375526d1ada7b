/*
 * Checks that FitIntoSquare scales an image to fit a square canvas, keeping its aspect and
 * centring it.
 */
#include <gtest/gtest.h>

#include "render/ImageFit.h"

using render::FitIntoSquare;
using render::PixelRect;

TEST(ImageFit, KeepsTheAspectAndCentres) {
    struct Case {
        int width, height, canvas;
        PixelRect rect;
    };
    // Rects read left, top, width, height; 200×100 at 256 gives height 128 and top (256 − 128)/2 =
    // 64.
    const Case cases[] = {
        {200, 100, 256, {0, 64, 256, 128}},
        {100, 200, 512, {128, 0, 256, 512}},
        {300, 300, 1024, {0, 0, 1024, 1024}},
        {3, 2, 256, {0, 43, 256, 171}},  // 42.67 and 170.67 round to the nearest
        {6000, 4000, 1024, {0, 171, 1024, 683}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitIntoSquare(c.width, c.height, c.canvas), c.rect) << c.width << "x" << c.height;
}
