#pragma once
#include "framework/Picture.h"

namespace render {

// A loaded image as the workspace keeps it: only the pixels a canvas can show, and the image's
// own size, by which it is placed on the canvas.
struct KeptImage {
    framework::Picture picture;
    int width = 0, height = 0;
};

}  // namespace render
