#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

#include "framework/Numbers.h"
#include "framework/Platform.h"
#include "framework/TransientNotice.h"
#include "fullres/OriginalPixels.h"
#include "matching/PairSnap.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// The canvases' mouse events: the rules live in the canvas tools; here their outcome is shown.


interaction::Context WindowOverlay::canvasContext() const {
    return interaction::Context{TP->currentIndex(), CanvasSize, transform(), CBreversed->isChecked(),
                                menuBar_->checked("ImageAutoFit")};
}

bool WindowOverlay::CVbr_MouseDown(int side, int X, int Y) {
    const interaction::Outcome outcome = Tools.mouseDown(side, X, Y, canvasContext());
    showOutcome(side, outcome);
    return outcome.takesPress;
}

void WindowOverlay::CVbr_MouseDrag(int side, int X, int Y) {
    const interaction::Outcome outcome = Tools.mouseDrag(side, X, Y, canvasContext());
    showOutcome(side, outcome);
    // With the other image laid over the canvases, the fit follows a dragged point live (with
    // Auto Fit on), so that the overlay shows what the point does to the alignment.
    if (outcome.moved && components_->views.fitsWhileDragging() && menuBar_->checked("ImageAutoFit")) FindAlignment();
    // The magnifier's lenses stay on a point dragged on the canvas.
    if (outcome.moved && components_->magnifier) updateMagnifier();
}

void WindowOverlay::CVbr_MouseUp(int side, int X, int Y) {
    const interaction::Outcome outcome = Tools.mouseUp(side, X, Y, canvasContext());
    showOutcome(side, outcome);
    // With Snap Partner, the partner of the point put down is refined by the pixels around both.
    if (outcome.placed && menuBar_->checked("ToolsSnapPartner")) {
        const bool autoFit = menuBar_->checked("ImageAutoFit");
        const matching::PairImages images = SnapImagesOf(*this);
        bool moved = matching::SnapPairPartner(Points, outcome.placed->side, outcome.placed->pair, images, *transform());
        if (autoFit && moved) FindAlignment();
        // Pairs snapped before a usable fit existed are matched again through this one.
        if (autoFit && matching::SnapAgainThroughTheFit(Points, outcome.placed->pair, images, *transform())) {
            FindAlignment();
            moved = true;
        }
        if (!(autoFit && moved)) {  // the snap's marks, whether it moved or not (a fit repaints)
            CVbr[0]->refresh();
            CVbr[1]->refresh();
        }
        noteModelChanges();  // the pairs table shows the snap's note
        if (components_->originals.reading()) watchOriginalPixels();  // the waiting ones matched then
    }
    // A pair added, moved or dragged off, and the fit after it: one step to undo.
    components_->editing.endStep();
    updateMagnifier();
}

void WindowOverlay::CVbr_MouseMove(int side, int X, int Y) {
    const interaction::Context context = canvasContext();
    components_->hovered = {side, interaction::PixelCentre(X, std::max(CanvasSize, 1)), interaction::PixelCentre(Y, std::max(CanvasSize, 1))};
    if (components_->magnifier && components_->editing.selected() < 0) updateMagnifier();
    if (context.mode != interaction::Navigate) {
        showOutcome(side, Tools.mouseMove(side, X, Y, context));
        return;
    }
    // The ghost update is timed from the mapping to the drawn ghost, and the time shown.
    framework::PlatformServices& platform = framework::Platform();
    const double t0 = platform.microseconds();
    showOutcome(side, Tools.mouseMove(side, X, Y, context));
    const double elapsed = (platform.microseconds() - t0) / 1000.0;
    ST[14]->setText(QString::fromStdString(framework::Format(elapsed, "0.00")) + " ms");
}

void WindowOverlay::CVbr_MouseExit(int side) { showOutcome(side, Tools.mouseExit(side)); }

void WindowOverlay::showOutcome(int side, const interaction::Outcome& outcome) {
    if (outcome.cursor) CVbr[side]->setMouseCursor(*outcome.cursor);
    if (outcome.releaseDeletes) {
        if (*outcome.releaseDeletes)
            notice_->showMessage(QStringLiteral("Release here to delete pair %1").arg(outcome.deletesPair + 1), 60000);
        else
            notice_->dismiss();
    }
    if (outcome.segment) {
        // Drawn at once on both canvases: as stored on its own side, mapped on the other.
        const int s = outcome.segment->side;
        for (int k = 0; k < 2; ++k) {
            framework::Graphics g = CVbr[k]->graphics();
            g.useOldRenderer = NotSmoothLines;
            DrawOneBR(g, s, k != s, outcome.segment->n);
        }
    }
    if (outcome.linesBegun) UpdateLineButtons(*outcome.linesBegun);
    if (outcome.restore || outcome.ghost) {
        const int target = outcome.restore ? outcome.restore->side : outcome.ghost->side;
        framework::Graphics g = CVbr[target]->graphics();
        if (outcome.restore) restoreGhostBlock(g, *outcome.restore);
        if (outcome.ghost) g.drawPicture(whitecursorpng, outcome.ghost->left, outcome.ghost->top);
    }
    if (outcome.moved) {
        // Only where the dragged point's markers were and are now.
        const interaction::PointMove& m = *outcome.moved;
        const render::CanvasScene scene = sceneOf(side);
        CVbr[side]->refresh(render::MarkerArea(scene, m.pair, m.fromX, m.fromY) |
                            render::MarkerArea(scene, m.pair, Points.PointBRx[side][m.pair],
                                               Points.PointBRy[side][m.pair]));
    }
    if (outcome.fit) FindAlignment();
    for (int k = 0; k < 2; ++k)
        if (outcome.repaint[k]) CVbr[k]->refresh();
    noteModelChanges();
}

void WindowOverlay::restoreGhostBlock(framework::Graphics& g, const interaction::GhostBlock& block) {
    const int w = interaction::GhostBlockWidth, h = interaction::GhostBlockHeight;
    if (TP->currentIndex() == interaction::Navigate && !components_->views.extrasShown()) {
        // Navigate shows the background alone: the block comes straight from it.
        g.drawPicture(CVbackground[block.side], block.left, block.top, w, h, block.left, block.top, w, h);
        return;
    }
    // Whatever the canvas shows beneath the ghost, markers and lines included: the canvas's own
    // paint, kept to the block.
    g.setClip(QRect(block.left, block.top, w, h));
    CVbr_Paint(block.side, g);
    g.setClip(QRect(0, 0, CanvasSize, CanvasSize));
}
