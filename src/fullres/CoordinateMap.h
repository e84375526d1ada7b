#pragma once
#include <vips/vips.h>

#include "geometry/ImagePixels.h"
#include "geometry/Mapping.h"

namespace fullres {

// Where each pixel of the target image comes from in the source: a two-band float image of the
// target's size for vips_mapim, made a strip at a time as libvips asks for it, so that memory
// stays bounded. Target pixel (X, Y)'s centre goes through `mapping` from side `targetSide`,
// exactly as the canvases map it, to the source's pixels (placed by `source`), divided by
// (scaleX, scaleY) where the file read is another size than the recorded one. A point the map
// does not reach is put far outside the source, which shows the background there.
VipsImage* CoordinateMap(geometry::SharedMapping mapping, int targetSide, const geometry::ImageFrame& target,
                         const geometry::ImageFrame& source, double scaleX = 1, double scaleY = 1);

}  // namespace fullres
