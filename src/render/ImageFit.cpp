/*
 * Places an image on a square canvas with its longer edge filling it and centred across the
 * shorter edge, either rounded or exact.
 */
#include "render/ImageFit.h"

#include <algorithm>
#include <cmath>

namespace render {

PixelRect FitIntoSquare(double width, double height, int canvasSize) {
    const double s = canvasSize;
    const double m = std::max(width, height);
    if (!(m > 0)) return {};
    // 200 × 100 on 512 gives left 0, top 128 and 512 × 256; no positive edge gives an empty rect.
    return PixelRect{static_cast<int>(std::lround((m - width) / 2 / m * s)),
                     static_cast<int>(std::lround((m - height) / 2 / m * s)),
                     static_cast<int>(std::lround(width / m * s)),
                     static_cast<int>(std::lround(height / m * s))};
}

PlacedRect ExactPlace(double width, double height, int canvasSize) {
    const double s = canvasSize;
    const double m = std::max(width, height);
    if (!(m > 0)) return {};
    return PlacedRect{(m - width) / 2 / m * s, (m - height) / 2 / m * s, width / m * s, height / m * s};
}

}  // namespace render
