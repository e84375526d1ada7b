/*
 * Makes a grey copy of an image, shrunk to about WorkingPixels pixels, packed into a tightly rowed
 * buffer.
 */
#include "workspace/WorkingCopy.h"

#include <algorithm>
#include <cmath>

matching::GreyImage WorkingCopy(const QImage& image) {
    // Area scales by scale², so 4000×3000 (12 MP) gives scale ≈ 0.2887, about 1155×866; min keeps
    // small images unenlarged.
    const double scale = std::min(1.0, std::sqrt(double(WorkingPixels) / (double(image.width()) * image.height())));
    // max(1, …) keeps a very thin image from rounding to zero width or height.
    const QImage grey = image.scaled(std::max(1, int(std::lround(image.width() * scale))),
                                     std::max(1, int(std::lround(image.height() * scale))), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    matching::GreyImage copy{grey.width(), grey.height(), {}};
    copy.pixels.resize(std::size_t(copy.width) * copy.height);
    for (int y = 0; y < copy.height; ++y)
        std::copy_n(grey.constScanLine(y), copy.width, copy.pixels.begin() + std::ptrdiff_t(y) * copy.width);
    return copy;
}
