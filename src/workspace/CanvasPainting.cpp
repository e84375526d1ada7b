/*
 * Builds what each canvas paints and composes each side's background when its shown image or the
 * transform changes. sceneOf gathers everything one paint needs into a CanvasScene: background,
 * pairs, lines, mapping, colours, sizes, marks, selection and suggestions. CVbr_Paint hands
 * sceneOf to the side compositors as a callback, while PaintCanvasDirectly paints the scene
 * straight. transformShown redraws both backgrounds before refreshing both canvases, so each
 * refresh paints over the new background, and then notes the change.
 */
#include <QComboBox>
#include <QTabWidget>

#include "render/BackgroundPainter.h"
#include "render/CanvasPainter.h"
#include "render/ImageFit.h"
#include "render/LinePainter.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

void WindowOverlay::CVbr_Paint(int side, framework::Graphics& g) {
    // Lines are kept as a picture only on tab 1, with no extras shown and keepCanvasPictures set;
    // otherwise the compositor paints them afresh.
    const bool linesKept = TP->currentIndex() == 1 && !components_->views.extrasShown() && keepCanvasPictures;
    render::PaintCanvasOf(g, side, components_->compositors, [this](int s) { return sceneOf(s); }, linesKept);
}

void WindowOverlay::PaintCanvasDirectly(int side, framework::Graphics& g) const { render::PaintCanvas(g, sceneOf(side)); }

// Besides building the scene, this rebuilds components_->pairMarks each call, and scene.marks is
// taken from that list.
render::CanvasScene WindowOverlay::sceneOf(int side) const {
    render::CanvasScene scene;
    scene.side = side;
    scene.mode = TP->currentIndex();
    scene.background = &CVbackground[side];
    scene.pairs = Points.view();
    scene.lines = {Lines.segments(0), Lines.segments(1)};
    scene.linesRevision = Lines.revision;
    scene.mapping = transform();
    scene.sideColors = {BRcolors[0], BRcolors[1]};
    scene.canvasSize = CanvasSize;
    scene.markerRadius = Tools.pointTool.PointsCircleSize;
    scene.penSize = PenSize;
    scene.notSmoothLines = NotSmoothLines;
    // Pairs left out of the fit or placed by the program look different; with none, the list
    // stays empty and every marker is plain. Only markers and arrows show them: a lines picture,
    // painted for every canvas paint in "Draw Lines", does not go over the pairs.
    components_->pairMarks.clear();
    // Marks are worked out only in DefineAlignment mode or with arrows shown; otherwise the loop
    // does not run and the list stays empty.
    const bool marksShown = scene.mode == interaction::DefineAlignment || components_->views.arrows();
    for (int k = 0; marksShown && k < static_cast<int>(Points.states.size()); ++k) {
        const interaction::PairState state = Points.states[k];
        // A pair counts as not snapped only when it has an anchor side; its mark then names the
        // other side, so anchorSide 0 gives 1, and every other pair gets -1.
        const bool notSnapped = state.snap == interaction::PairState::Snap::NotSnapped && state.anchorSide >= 0;
        if (state.ordinary() && !notSnapped) continue;
        // The list is sized only once some pair needs a mark, to upperBound() + 1 so that any pair
        // index fits; with no such pair the list stays empty.
        components_->pairMarks.resize(Points.upperBound() + 1);
        components_->pairMarks[k] = {!state.used, state.placedSide, notSnapped ? 1 - state.anchorSide : -1};
    }
    scene.marks = components_->pairMarks;
    scene.selectedPair = components_->editing.selected();
    scene.suggestedX = components_->suggestions.list().x(side);
    scene.suggestedY = components_->suggestions.list().y(side);
    scene.selectedSuggestion = components_->suggestions.list().selected();
    const render::CanvasCompositor& other = components_->compositors[1 - side];
    // The views finish the scene from what the other side's compositor is showing.
    components_->views.dress(scene, other.imageShown(), other.imageAt());
    return scene;
}

void WindowOverlay::DrawLinesBR(framework::Graphics& g, int c, bool apply) {
    const geometry::SharedMapping mapping = transform();
    // c % 2 picks the side whose segments are drawn, while the colour is indexed by c itself; with
    // apply the segments go through the current mapping, otherwise a null mapping draws them as
    // stored.
    render::DrawSegments(g, Lines.segments(c % 2), c % 2, apply ? mapping.get() : nullptr,
                         render::LineStyle{BRcolors[c], PenSize, NotSmoothLines, CanvasSize});
}

void WindowOverlay::DrawOneBR(framework::Graphics& g, int c, bool apply, int n) {
    // The mapping is held in a local for the whole call, so the raw pointer passed on stays valid
    // while the segment is drawn.
    const geometry::SharedMapping mapping = transform();
    render::DrawSegment(g, Lines.BRLines[c % 2][n], c % 2, apply ? mapping.get() : nullptr,
                        render::LineStyle{BRcolors[c], PenSize, NotSmoothLines, CanvasSize});
}

void WindowOverlay::Event_Paint(framework::Graphics& g) {
    // A frame around each canvas in its side's colour.
    render::DrawCanvasFrames(g, {CVbr[0]->geometry(), CVbr[1]->geometry()}, {BRcolors[0], BRcolors[1]});
}

void WindowOverlay::DrawBackground(int side) {
    // Every change of a shown image comes through here: what was suggested for others goes.
    components_->suggestions.follow([this] { return ShownSourcesOf(*this); });
    const bool hasImages = BRpcount[side] > 0;
    render::CanvasCompositor::Shown shown;
    if (hasImages) {
        const render::KeptImage& image = BRpictures[side][POPbr[side]->currentIndex()];
        // The picture comes from the popup's current index; a null picture is passed as no image,
        // but its recorded width and height are still given.
        shown = {image.picture.isNull() ? nullptr : &image.picture.image(), image.width, image.height};
    }
    // The compositor needs the canvas size, the ratio and the current transform, so a change in
    // any of them means calling this again for that side.
    components_->compositors[side].composeBackground(CVbackground[side], side, hasImages, shown, CanvasSize, canvasRatio(), *transform(),
                                         keepCanvasPictures);
}

void WindowOverlay::transformShown() {
    DrawBackground(0);
    DrawBackground(1);
    CVbr[0]->refresh();
    CVbr[1]->refresh();
    noteChange();
}
