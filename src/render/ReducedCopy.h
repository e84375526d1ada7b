#pragma once
#include <QtGlobal>
#include <algorithm>
#include <vector>

namespace render {

// A reduced copy read straight from an image's data (a large GIF screen, PICT frame or BMP):
// each copy pixel shows the image pixel nearest its centre. The rule, both ways, for rows and
// columns alike; with equal sizes it is the identity.

// The image pixel under the centre of copy pixel c.
inline qint64 NearestImagePixel(qint64 c, qint64 copy, qint64 image) {
    return copy == image ? c : (2 * c + 1) * image / (2 * copy);
}

// The first copy pixel whose image pixel is at or past i, within [0, copy]:
// (2c + 1) image >= 2 i copy.
inline qint64 FirstCopyPixelFrom(qint64 i, qint64 copy, qint64 image) {
    if (copy == image) return std::clamp<qint64>(i, 0, copy);
    const qint64 numerator = 2 * i * copy - image, denominator = 2 * image;
    const qint64 c = numerator <= 0 ? -((-numerator) / denominator) : (numerator + denominator - 1) / denominator;
    return std::clamp<qint64>(c, 0, copy);
}

// For each copy pixel, the image pixel it shows.
inline std::vector<int> ImagePixelsShown(int image, int copy) {
    std::vector<int> shown(static_cast<std::size_t>(std::max(copy, 0)));
    for (int c = 0; c < copy; ++c) shown[c] = static_cast<int>(NearestImagePixel(c, copy, image));
    return shown;
}

// For each image pixel, the copy pixel that shows it (-1: none), for data read in image order.
inline std::vector<int> CopyPixelShowing(int image, int copy) {
    std::vector<int> slot(static_cast<std::size_t>(std::max(image, 0)), -1);
    for (int c = 0; c < copy; ++c) slot[static_cast<std::size_t>(NearestImagePixel(c, copy, image))] = c;
    return slot;
}

}  // namespace render
