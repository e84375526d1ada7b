#pragma once
#include <algorithm>
#include <array>

#include "geometry/Parameters.h"

namespace geometry {

// An image's own pixels and canvas fractions, as inverse pairs. An image of width x height
// pixels (as shown, after its turns) fills the square canvas along its longer edge and is centred
// along the shorter one, so the conversion depends on the image alone, never on the display size.
// Pixel positions are continuous: (0, 0) is the top-left corner of the first pixel.
struct ImageFrame {
    double width = 0, height = 0;  // image pixels

    bool valid() const { return width > 0 && height > 0; }
    double edge() const { return std::max(width, height); }

    // Canvas fraction → image pixel.
    double pixelX(double fractionX) const { return fractionX * edge() - (edge() - width) / 2; }
    double pixelY(double fractionY) const { return fractionY * edge() - (edge() - height) / 2; }
    // Image pixel → canvas fraction.
    double fractionX(double pixelX) const { return (pixelX + (edge() - width) / 2) / edge(); }
    double fractionY(double pixelY) const { return (pixelY + (edge() - height) / 2) / edge(); }
};

// The transform between two pixel grids as the affine map it is: pixels of image `from` (placed
// by `in`) to pixels of the other image (placed by `out`), x' = m0 x + m1 y + m2,
// y' = m3 x + m4 y + m5. A frame of S x S stands for a canvas of S pixels.
std::array<double, 6> PixelAffine(const ParameterVector& parameters, int from, const ImageFrame& in,
                                  const ImageFrame& out);

}  // namespace geometry
