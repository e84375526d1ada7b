#pragma once
#include <vector>
#include <array>

#include "framework/Numbers.h"
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRectF>

#include "framework/Picture.h"
#include "geometry/Mapping.h"

namespace render {

// Composes the background of the canvas of `side` into `target` (the canvas's size): white, the
// side's selected image already scaled to fit (`image`, drawn onto the rectangle `at`, which
// may lie between pixels; null when there is nothing to draw), and the outline of the other image's square mapped through the
// transform: white when the side has images, grey on an empty side.
void ComposeBackground(framework::Picture& target, int side, bool hasImages, const QImage* image,
                       const QRectF& at, const geometry::Mapping& mapping);
// The same in two steps, for a background whose image stays while the transform moves: the
// white square with the image (`base`, drawn once, `size` units of `ratio` device pixels each), then the background as that base with the
// outline over it (a copy of the base's pixels and four lines).
void ComposeImageBase(framework::Picture& base, int size, double ratio, const QImage* image, const QRectF& at);
// Draws a scaled image onto its place: a plain copy where the place is its own size on whole
// pixels, else smoothly stretched onto it.
void DrawPlacedImage(QPainter& painter, const QImage& image, const QRectF& at);
// The outline's lines in canvas pixels: its four edges, or for a transform that bends them, the
// short lines each edge is drawn as.
using OutlineLines = std::vector<framework::PixelLine>;
OutlineLines ComposeOutline(framework::Picture& target, const framework::Picture& base, int side, bool hasImages,
                            const geometry::Mapping& mapping);
// The same, when `target` already holds `base` with the outline `previous` over it: only a band
// around each previous line is copied back from the base before the new outline is drawn, which
// gives the pixels of composing anew.
OutlineLines MoveOutline(framework::Picture& target, const framework::Picture& base, const OutlineLines& previous,
                         int side, bool hasImages, const geometry::Mapping& mapping);

}  // namespace render
