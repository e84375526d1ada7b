#include <QComboBox>
#include <QScreen>
#include <QWindow>

#include "render/ImageLoader.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// What the canvases show, as geometry: the transform between them, the image each side shows
// with its frame and the orientation of its file, and the device pixels of a canvas pixel.

geometry::SharedMapping WindowOverlay::transform() const {
    if (geometry::SharedMapping fitted = components_->model.mapping()) return fitted;
    return geometry::MappingOf(EFvalue);
}

void WindowOverlay::ShiftPoint(double& x, double& y, int side, bool apply) const {
    geometry::AnyShift(EFvalue, x, y, side, apply);
}

const render::KeptImage* ShownImage(const WindowOverlay& window, int side) {
    const int k = window.POPbr[side]->currentIndex();
    const int count = window.BRpcount[side];
    return count > 0 && k >= 0 && k < count ? &window.BRpictures[side][k] : nullptr;
}

std::array<geometry::ImageFrame, 2> ShownFrames(const WindowOverlay& window) {
    std::array<geometry::ImageFrame, 2> frames{};
    for (int side = 0; side < 2; ++side)
        if (const render::KeptImage* image = ShownImage(window, side))
            frames[side] = {static_cast<double>(image->width), static_cast<double>(image->height)};
    return frames;
}

document::StoredOrientations ShownOrientations(const WindowOverlay& window) {
    document::StoredOrientations stored;
    for (int side = 0; side < 2; ++side)
        if (const render::KeptImage* image = ShownImage(window, side))
            stored[side] = image->orientation.after(render::CameraOrientation(image->path));
    return stored;
}

double WindowOverlay::canvasRatio() const {
    // The screen's own ratio, 1.25 and 1.5 included: pictures kept at any other would be scaled
    // once more on their way to the screen and blurred.
    return std::max(1.0, devicePixelRatioF());
}

matching::SuggestionSource ShownSourcesOf(const WindowOverlay& window) {
    matching::SuggestionSource shown;
    for (int side = 0; side < 2; ++side)
        if (const render::KeptImage* image = ShownImage(window, side)) {
            shown.file[side] = image->path.toStdString();
            shown.turns[side] = image->orientation;
            shown.width[side] = image->width, shown.height[side] = image->height;
        }
    return shown;
}
