#pragma once
#include <QImage>
#include <QRectF>

#include "geometry/Mapping.h"

namespace render {

// The other canvas's image as this canvas sees it through a transform that no painter's matrix
// can follow (projective, polynomial, spline): `image`, placed at `at` on the other canvas, drawn
// into a picture of this canvas (`canvasSize` canvas pixels, `ratio` device pixels each),
// transparent wherever the transform reaches no part of it. Each device pixel's place on the
// other canvas is the transform's own at a grid every few pixels and in between the straight
// blend of the grid's, far below a pixel off for any transform a user fits; the pixels are then
// read bilinearly. The last few pictures are kept, so that repaints without a change cost nothing.
QImage WarpedImage(const QImage& image, const QRectF& at, const geometry::SharedMapping& mapping, int side,
                   int canvasSize, double ratio);

}  // namespace render
