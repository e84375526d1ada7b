#pragma once
#include <QImage>
#include <QPoint>

#include "framework/Picture.h"
#include "geometry/Parameters.h"

namespace render {

// Composes the background of the canvas of `side` into `target` (the canvas's size): white, the
// side's selected image already scaled to fit (`image`, drawn with its corner at `at`; null when
// there is nothing to draw), and the outline of the other image's square mapped through the
// transform: white when the side has images, grey on an empty side.
void ComposeBackground(framework::Picture& target, int side, bool hasImages, const QImage* image,
                       QPoint at, const geometry::ParameterVector& parameters);

}  // namespace render
