#include <QComboBox>
#include <QTabWidget>

#include "render/BackgroundPainter.h"
#include "render/CanvasPainter.h"
#include "render/ImageFit.h"
#include "render/LinePainter.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

void WindowOverlay::CVbr_Paint(int side, framework::Graphics& g) {
    if (TP->currentIndex() == 1 && !canvasExtrasShown() && keepCanvasPictures) {
        // "Draw Lines": the kept picture, drawn anew only when what it shows changed.
        updateLineLayers();
        g.drawPicture(components_->compositors[side].lines().picture(), 0, 0);
        return;
    }
    render::PaintCanvas(g, sceneOf(side));
}

void WindowOverlay::PaintCanvasDirectly(int side, framework::Graphics& g) const { render::PaintCanvas(g, sceneOf(side)); }

render::LinesKey WindowOverlay::linesKey(int side) const {
    return render::LinesKey{components_->compositors[side].revision(), Lines.revision, Lines.BRCount, transform(),
                            PenSize,                   NotSmoothLines, CanvasSize};
}

void WindowOverlay::updateLineLayers() {
    const std::array<render::LinesKey, 2> keys{linesKey(0), linesKey(1)};
    render::LineLayer& blue = components_->compositors[0].lines();
    render::LineLayer& red = components_->compositors[1].lines();
    if (blue.freshFor(keys[0]) && red.freshFor(keys[1])) return;
    render::UpdateBoth(blue, red, {sceneOf(0), sceneOf(1)}, keys);
}

render::CanvasScene WindowOverlay::sceneOf(int side) const {
    render::CanvasScene scene;
    scene.side = side;
    scene.mode = TP->currentIndex();
    scene.background = &CVbackground[side];
    scene.pairs = Points.view();
    scene.lines = {Lines.segments(0), Lines.segments(1)};
    scene.mapping = transform();
    scene.sideColors = {BRcolors[0], BRcolors[1]};
    scene.canvasSize = CanvasSize;
    scene.markerRadius = Tools.pointTool.PointsCircleSize;
    scene.penSize = PenSize;
    scene.notSmoothLines = NotSmoothLines;
    // Pairs left out of the fit or placed by the program look different; with none, the list
    // stays empty and every marker is plain.
    components_->pairMarks.clear();
    for (int k = 0; k < static_cast<int>(Points.states.size()); ++k) {
        const interaction::PairState state = Points.states[k];
        const bool notSnapped = state.snap == interaction::PairState::Snap::NotSnapped && state.anchorSide >= 0;
        if (state.ordinary() && !notSnapped) continue;
        components_->pairMarks.resize(Points.upperBound() + 1);
        components_->pairMarks[k] = {!state.used, state.placedSide, notSnapped ? 1 - state.anchorSide : -1};
    }
    scene.marks = components_->pairMarks;
    scene.selectedPair = components_->editing.selected();
    const int other = 1 - side;
    const QImage* otherImage = components_->compositors[other].imageShown();
    if (components_->views.showsOtherImage() && otherImage) {
        scene.overlay.kind = components_->views.kind();
        scene.overlay.opacity = components_->views.opacity(overlayOpacity());
        scene.overlay.image = otherImage;
        scene.overlay.at = components_->compositors[other].imageAt();
    }
    scene.arrows.shown = components_->views.arrows();
    scene.arrows.magnification = arrowMagnification();
    return scene;
}

void WindowOverlay::DrawLinesBR(framework::Graphics& g, int c, bool apply) {
    const geometry::SharedMapping mapping = transform();
    render::DrawSegments(g, Lines.segments(c % 2), c % 2, apply ? mapping.get() : nullptr, lineStyle(c));
}

void WindowOverlay::DrawOneBR(framework::Graphics& g, int c, bool apply, int n) {
    const geometry::SharedMapping mapping = transform();
    render::DrawSegment(g, Lines.BRLines[c % 2][n], c % 2, apply ? mapping.get() : nullptr, lineStyle(c));
}

render::LineStyle WindowOverlay::lineStyle(int c) const {
    return render::LineStyle{BRcolors[c], PenSize, NotSmoothLines, CanvasSize};
}

void WindowOverlay::Event_Paint(framework::Graphics& g) {
    render::DrawCanvasFrames(g, {CVbr[0]->geometry(), CVbr[1]->geometry()}, {BRcolors[0], BRcolors[1]});
}

void WindowOverlay::DrawBackground(int side) {
    const bool hasImages = BRpcount[side] > 0;
    render::CanvasCompositor::Shown shown;
    if (hasImages) {
        const render::KeptImage& image = BRpictures[side][POPbr[side]->currentIndex()];
        shown = {image.picture.isNull() ? nullptr : &image.picture.image(), image.width, image.height};
    }
    components_->compositors[side].composeBackground(CVbackground[side], side, hasImages, shown, CanvasSize, canvasRatio(), *transform(),
                                         keepCanvasPictures);
}
