#pragma once

#include "geometry/ImagePixels.h"
#include "geometry/Mapping.h"

// libvips's image, declared as libvips does, so that this header may follow Qt's (whose
// `signals` keyword glib's headers cannot follow).
typedef struct _VipsImage VipsImage;

namespace fullres {

// Where each pixel of the target image comes from in the source: a two-band float image of the
// target's size for vips_mapim, made a strip at a time as libvips asks for it, so that memory
// stays bounded. Target pixel (X, Y)'s centre goes through `mapping` from side `targetSide`, as
// the canvases map it, to the source's pixels (placed by `source`), divided by (scaleX, scaleY)
// where the file read is another size than the recorded one: exactly at every eighth pixel and
// within a hundredth of a source pixel in between (see the .cpp). A point the map does not reach
// is put far outside the source, which shows the background there.
VipsImage* CoordinateMap(geometry::SharedMapping mapping, int targetSide, const geometry::ImageFrame& target,
                         const geometry::ImageFrame& source, double scaleX = 1, double scaleY = 1);

// Whether the map puts any of the target's pixels on the source image: a grid of 129 x 129 of them
// is tried (a source of under a hundredth of the target's width could slip through it). False for
// a map that reaches nowhere (singular, beyond a horizon, sent far off): its export would be empty.
bool ReachesSource(const geometry::Mapping& mapping, int targetSide, const geometry::ImageFrame& target,
                   const geometry::ImageFrame& source);

}  // namespace fullres
