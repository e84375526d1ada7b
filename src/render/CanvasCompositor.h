#pragma once
#include <QImage>
#include <QRectF>
#include <array>
#include <functional>

#include "framework/Picture.h"
#include "geometry/Mapping.h"
#include "render/BackgroundPainter.h"
#include "render/LineLayer.h"
#include "render/ScaledImageCache.h"

namespace render {

// What one canvas keeps between paints: the scaled copy of its image, the white square with the
// image under the outline (with what it was drawn for), the outline last drawn and the picture
// it was drawn on, the background's revision, and the "Draw Lines" picture. It composes the
// canvas's background as the one-step routine does, doing again only what changed.
class CanvasCompositor {
public:
    // The image a side shows: its kept pixels and its own size (null pixels: none shown).
    struct Shown {
        const QImage* pixels = nullptr;
        int width = 0, height = 0;
    };
    // Composes `background` for `side`: `shown` (when `hasImages`) on its place, the outline of
    // the other image's square through `mapping`. `keep` off: composed whole each time, as
    // before anything was kept (for benchmarks to measure beside).
    void composeBackground(framework::Picture& background, int side, bool hasImages, const Shown& shown, int canvasSize,
                           double ratio, const geometry::Mapping& mapping, bool keep);
    // The scaled image last composed (null: none) and where it lies on the canvas.
    const QImage* imageShown() const { return imageShown_; }
    const QRectF& imageAt() const { return imageAt_; }
    // Counts each background composed: what the line picture depends on.
    unsigned revision() const { return revision_; }
    LineLayer& lines() { return lines_; }
    // The scaled copy goes (its image was let go of).
    void forgetImage() { scaled_.clear(); }

private:
    struct BaseKey {
        qint64 image = -1;
        QRectF at;
        int size = 0;
        bool hasImages = false;
        bool operator==(const BaseKey&) const = default;
    };
    ScaledImageCache scaled_;
    framework::Picture base_;
    BaseKey baseKey_;
    OutlineLines outline_;
    qint64 outlineOver_ = 0;
    unsigned revision_ = 0;
    const QImage* imageShown_ = nullptr;
    QRectF imageAt_;
    LineLayer lines_;
};

// The one paint routine of a canvas, for the screen and Save As Image alike. With `linesKept`
// (the "Draw Lines" mode showing nothing beyond its plain painting), the kept line picture, both
// canvases' pictures brought up to date first (drawn anew at once when both must be); else the
// scene of `side` painted. `sceneOf` gives either canvas's scene.
void PaintCanvasOf(framework::Graphics& g, int side, std::array<CanvasCompositor, 2>& compositors,
                   const std::function<CanvasScene(int side)>& sceneOf, bool linesKept);

}  // namespace render
