#include <QComboBox>
#include <QTabWidget>

#include "render/BackgroundPainter.h"
#include "render/CanvasPainter.h"
#include "render/ImageFit.h"
#include "render/LinePainter.h"
#include "workspace/WindowOverlay.h"

void WindowOverlay::CVbr_Paint(int side, framework::Graphics& g) {
    if (TP->currentIndex() == 1 && !canvasExtrasShown() && keepCanvasPictures) {
        // "Draw Lines": the kept picture, drawn anew only when what it shows changed.
        updateLineLayers();
        g.drawPicture(lineLayers_[side].picture(), 0, 0);
        return;
    }
    render::PaintCanvas(g, sceneOf(side));
}

void WindowOverlay::PaintCanvasDirectly(int side, framework::Graphics& g) const { render::PaintCanvas(g, sceneOf(side)); }

render::LinesKey WindowOverlay::linesKey(int side) const {
    return render::LinesKey{backgroundRevision_[side], Lines.revision, Lines.BRCount, EFvalue,
                            PenSize,                   NotSmoothLines, CanvasSize};
}

void WindowOverlay::updateLineLayers() {
    const std::array<render::LinesKey, 2> keys{linesKey(0), linesKey(1)};
    if (lineLayers_[0].freshFor(keys[0]) && lineLayers_[1].freshFor(keys[1])) return;
    render::UpdateBoth(lineLayers_, {sceneOf(0), sceneOf(1)}, keys);
}

render::CanvasScene WindowOverlay::sceneOf(int side) const {
    render::CanvasScene scene;
    scene.side = side;
    scene.mode = TP->currentIndex();
    scene.background = &CVbackground[side];
    scene.pairs = Points.view();
    scene.lines = {Lines.segments(0), Lines.segments(1)};
    scene.parameters = EFvalue;
    scene.sideColors = {BRcolors[0], BRcolors[1]};
    scene.canvasSize = CanvasSize;
    scene.markerRadius = Tools.pointTool.PointsCircleSize;
    scene.penSize = PenSize;
    scene.notSmoothLines = NotSmoothLines;
    // Pairs left out of the fit or placed by the program look different; with none, the list
    // stays empty and every marker is plain.
    pairMarks_.clear();
    for (int k = 0; k < static_cast<int>(Points.states.size()); ++k) {
        const interaction::PairState state = Points.states[k];
        const bool notSnapped = state.snap == interaction::PairState::Snap::NotSnapped && state.anchorSide >= 0;
        if (state.ordinary() && !notSnapped) continue;
        pairMarks_.resize(Points.upperBound() + 1);
        pairMarks_[k] = {!state.used, state.placedSide, notSnapped ? 1 - state.anchorSide : -1};
    }
    scene.marks = pairMarks_;
    scene.selectedPair = editing_.selected();
    const int other = 1 - side;
    if (views_.showsOtherImage() && imageShown_[other]) {
        scene.overlay.kind = views_.kind();
        scene.overlay.opacity = views_.opacity(overlayOpacity());
        scene.overlay.image = imageShown_[other];
        scene.overlay.at = imageAt_[other];
    }
    scene.arrows.shown = views_.arrows();
    scene.arrows.magnification = arrowMagnification();
    return scene;
}

void WindowOverlay::DrawLinesBR(framework::Graphics& g, int c, bool apply) {
    const geometry::TransformTerms terms = geometry::TransformTerms::From(EFvalue.data());
    render::DrawSegments(g, Lines.segments(c % 2), c % 2, apply ? &terms : nullptr, lineStyle(c));
}

void WindowOverlay::DrawOneBR(framework::Graphics& g, int c, bool apply, int n) {
    const geometry::TransformTerms terms = geometry::TransformTerms::From(EFvalue.data());
    render::DrawSegment(g, Lines.BRLines[c % 2][n], c % 2, apply ? &terms : nullptr, lineStyle(c));
}

render::LineStyle WindowOverlay::lineStyle(int c) const {
    return render::LineStyle{BRcolors[c], PenSize, NotSmoothLines, CanvasSize};
}

void WindowOverlay::Event_Paint(framework::Graphics& g) {
    render::DrawCanvasFrames(g, {CVbr[0]->geometry(), CVbr[1]->geometry()}, {BRcolors[0], BRcolors[1]});
}

void WindowOverlay::DrawBackground(int side) {
    const bool hasImages = BRpcount[side] > 0;
    const QImage* scaled = nullptr;
    QRectF at;
    if (hasImages) {
        const render::KeptImage& image = BRpictures[side][POPbr[side]->currentIndex()];
        render::PixelRect dest = render::FitIntoSquare(image.width, image.height, CanvasSize);
        // An image thinner than a pixel at this size still shows as a line of one pixel.
        dest.width = std::max(dest.width, 1);
        dest.height = std::max(dest.height, 1);
        if (!image.picture.isNull()) {
            // On a high-density screen the copy has the device pixels the canvas shows.
            const double ratio = canvasRatio();
            scaled = &scaledImages_[side].scaled(image.picture.image(), QSize(dest.width, dest.height) * ratio, ratio);
            // Drawn exactly where the mapping of points puts the image, between pixels if need be,
            // so that a marker sits on the spot of the image its pair's point names.
            const render::PlacedRect exact = render::ExactPlace(image.width, image.height, CanvasSize);
            at = QRectF(exact.left, exact.top, std::max(exact.width, 1.0), std::max(exact.height, 1.0));
        }
    }
    // The white square with the image is drawn again only when the image, its place or the size
    // changed; the outline over it follows the transform.
    const ImageBaseKey key{scaled ? scaled->cacheKey() : 0, at, CanvasSize, hasImages};
    if (!keepCanvasPictures) {
        render::ComposeBackground(CVbackground[side], side, hasImages, scaled, at, EFvalue);
        imageBaseKey_[side] = {};
    } else if (!(key == imageBaseKey_[side]) || CVbackground[side].image().cacheKey() != outlineOver_[side]) {
        if (!(key == imageBaseKey_[side])) render::ComposeImageBase(imageBase_[side], CanvasSize, canvasRatio(), scaled, at);
        imageBaseKey_[side] = key;
        outline_[side] = render::ComposeOutline(CVbackground[side], imageBase_[side], side, hasImages, EFvalue);
    } else {
        // Only the outline moved: the band it covered comes back from the base.
        outline_[side] = render::MoveOutline(CVbackground[side], imageBase_[side], outline_[side], side, hasImages, EFvalue);
    }
    outlineOver_[side] = CVbackground[side].image().cacheKey();
    ++backgroundRevision_[side];
    imageShown_[side] = scaled;
    imageAt_[side] = at;
}
