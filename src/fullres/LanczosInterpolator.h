#pragma once
#include <vips/vips.h>

namespace fullres {

// A libvips interpolator for the Lanczos kernel with three lobes (a 6 x 6 window), for images of
// any real band format and number of bands (an image with alpha reaches it premultiplied, in
// float): libvips has Lanczos only for reductions, while the aligned image needs an interpolator
// its affine operation can stream through. The caller owns the result.
VipsInterpolate* NewLanczos3();

}  // namespace fullres
