#include "render/CanvasCompositor.h"

#include <algorithm>

#include "render/ImageFit.h"

namespace render {

void CanvasCompositor::composeBackground(framework::Picture& background, int side, bool hasImages, const Shown& shown,
                                         int canvasSize, double ratio, const geometry::Mapping& mapping,
                                         bool keep) {
    const QImage* scaled = nullptr;
    QRectF at;
    if (hasImages && shown.pixels && !shown.pixels->isNull()) {
        PixelRect dest = FitIntoSquare(shown.width, shown.height, canvasSize);
        // An image thinner than a pixel at this size still shows as a line of one pixel.
        dest.width = std::max(dest.width, 1);
        dest.height = std::max(dest.height, 1);
        // On a high-density screen the copy has the device pixels the canvas shows.
        scaled = &scaled_.scaled(*shown.pixels, QSize(dest.width, dest.height) * ratio, ratio);
        // Drawn exactly where the mapping of points puts the image, between pixels if need be,
        // so that a marker sits on the spot of the image its pair's point names.
        const PlacedRect exact = ExactPlace(shown.width, shown.height, canvasSize);
        at = QRectF(exact.left, exact.top, std::max(exact.width, 1.0), std::max(exact.height, 1.0));
    }
    // The white square with the image is drawn again only when the image, its place or the size
    // changed; the outline over it follows the transform.
    const BaseKey key{scaled ? scaled->cacheKey() : 0, at, canvasSize, hasImages};
    if (!keep) {
        ComposeBackground(background, side, hasImages, scaled, at, mapping);
        baseKey_ = {};
    } else if (!(key == baseKey_) || background.image().cacheKey() != outlineOver_) {
        if (!(key == baseKey_)) ComposeImageBase(base_, canvasSize, ratio, scaled, at);
        baseKey_ = key;
        outline_ = ComposeOutline(background, base_, side, hasImages, mapping);
    } else {
        // Only the outline moved: the band it covered comes back from the base.
        outline_ = MoveOutline(background, base_, outline_, side, hasImages, mapping);
    }
    outlineOver_ = background.image().cacheKey();
    ++revision_;
    imageShown_ = scaled;
    imageAt_ = at;
}

void PaintCanvasOf(framework::Graphics& g, int side, std::array<CanvasCompositor, 2>& compositors,
                   const std::function<CanvasScene(int side)>& sceneOf, bool linesKept) {
    if (!linesKept) {
        PaintCanvas(g, sceneOf(side));
        return;
    }
    const std::array<CanvasScene, 2> scenes{sceneOf(0), sceneOf(1)};
    const std::array<LinesKey, 2> keys{LinesKeyOf(scenes[0], compositors[0].revision()),
                                       LinesKeyOf(scenes[1], compositors[1].revision())};
    UpdateBoth(compositors[0].lines(), compositors[1].lines(), scenes, keys);
    g.drawPicture(compositors[side].lines().picture(), 0, 0);
}

}  // namespace render
