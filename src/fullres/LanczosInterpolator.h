#pragma once
#include <vips/vips.h>

namespace fullres {

// A libvips interpolator for the Lanczos kernel with three lobes (a 6 x 6 window), for eight-bit
// images with any number of bands: libvips has Lanczos only for reductions, while the aligned
// image needs an interpolator its affine operation can stream through. The caller owns the result.
VipsInterpolate* NewLanczos3();

}  // namespace fullres
