/*
 * Converts between the workspace and document::Alignment in both directions. currentAlignment
 * gathers each side's images, the pair coordinates and flags, the line segments, the parameters,
 * the model and the view settings. showAlignment first loads the recorded images, and only if that
 * succeeds replaces the workspace's images, pairs, lines, view and parameters. It then redraws
 * both sides and starts editing afresh.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

#include "framework/Numbers.h"
#include "workspace/WindowComponents.h"
#include "workspace/FileQuestions.h"
#include "workspace/WindowOverlay.h"

// The workspace as a document: what an alignment file records of it, and the workspace made to
// show what a file records.

document::Alignment WindowOverlay::currentAlignment() const {
    document::Alignment a;
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < BRpcount[side]; ++k) {
            const render::KeptImage& image = BRpictures[side][k];
            a.images[side].files.push_back({image.path, {}, image.width, image.height, image.sha256.get(), image.orientation});
        }
        // -1 when the side has no images.
        a.images[side].selected = BRpcount[side] > 0 ? POPbr[side]->currentIndex() : -1;
        a.pointX[side] = Points.PointBRx[side];
        a.pointY[side] = Points.PointBRy[side];
        const auto segments = Lines.segments(side);
        a.lines[side].assign(segments.begin(), segments.end());
    }
    for (int k = 0; k <= Points.upperBound(); ++k) {
        const interaction::PairState state = Points.state(k);
        if (state.ordinary()) continue;
        // pairFlags stays empty while every pair is ordinary. At the first exception it grows to
        // the full pair count so indexes match: with 6 pairs and pair 3 unused there are six
        // entries, and only entry 3 is set.
        a.pairFlags.resize(Points.upperBound() + 1);
        a.pairFlags[k] = {state.used, state.placedSide};
    }
    a.parameters = EFvalue;
    a.model = components_->model;
    for (int i = 0; i < 12; ++i) a.fieldTexts[i] = EF[i]->text();
    a.fitResult = ST[12]->text();
    a.view = {CanvasSize,
              PenSize,
              !NotSmoothLines,
              menuBar_->checked("ImageAutoFit"),
              CBreversed->isChecked(),
              TP->currentIndex()};
    return a;
}

std::optional<document::Alignment> WindowOverlay::showAlignment(const document::Alignment& recorded,
                                                                const QString& file) {
    document::Alignment a;
    std::array<std::vector<render::KeptImage>, 2> images;
    // On failure nothing in the workspace has changed yet.
    if (!LoadAlignmentImages(this, recorded, file, a, images)) return std::nullopt;
    for (int side = 0; side < 2; ++side) {
        for (render::KeptImage& image : BRpictures[side]) image = {};
        components_->compositors[side].forgetImage();
        POPbr[side]->clear();
        BRpcount[side] = static_cast<int>(images[side].size());
    }
    // Both sides get the same number of slots, never fewer than before: 3 blue images, 1 red and 5
    // old slots give 5 on each side.
    const std::size_t slotCount = std::max({images[0].size(), images[1].size(), BRpictures[0].size()});
    for (int side = 0; side < 2; ++side) {
        BRpictures[side].resize(slotCount);
        for (std::size_t k = 0; k < images[side].size(); ++k) {
            POPbr[side]->addItem(QFileInfo(images[side][k].path).fileName());
            BRpictures[side][k] = std::move(images[side][k]);
        }
        const int selected = a.images[side].selected;
        // A recorded selection out of range falls back to the last image, or -1 when the side has
        // none.
        POPbr[side]->setCurrentIndex(selected >= 0 && selected < BRpcount[side] ? selected : BRpcount[side] - 1);
    }

    std::vector<interaction::PairState> states;
    for (const document::PairFlags& flags : a.pairFlags) states.push_back({flags.used, flags.placedSide, {}});
    Points.assign(a.pointX, a.pointY, std::move(states));
    for (int side = 0; side < 2; ++side) {
        Lines.assign(side, a.lines[side]);
        UpdateLineButtons(side);
    }
    Tools.pointTool.forgetHover();

    // The view first: a new display size recomposes the backgrounds, which the parameters
    // below recompose again anyway.
    if (CanvasSize != a.view.displaySize) ResizeWindow(a.view.displaySize);
    PenSize = a.view.pen;
    UpdateSizeMenu();
    NotSmoothLines = !a.view.smoothLines;
    menuBar_->setChecked("SizeSmoothLines", a.view.smoothLines);
    menuBar_->setChecked("ImageAutoFit", a.view.autoFit);
    PBcalc->setVisible(!a.view.autoFit);
    CBreversed->setChecked(a.view.drawReversed);
    TP->setCurrentIndex(a.view.mode);

    // Kept false while the texts are set, so the change handlers that check it do not act on these
    // texts.
    OKtoActOnEFchanges = false;
    for (int i = 0; i < 12; ++i) {
        EFtimer[i].off();
        EFvalue[i] = a.parameters[i];
        // An empty recorded text shows the value formatted instead.
        EF[i]->setText(a.fieldTexts[i].isEmpty() ? QString::fromStdString(framework::Format(EFvalue[i], "0.0"))
                                                 : a.fieldTexts[i]);
    }
    OKtoActOnEFchanges = true;
    ST[12]->setText(a.fitResult);
    components_->model = a.model;
    showModelChoice();

    DrawBackground(0);
    DrawBackground(1);
    RefreshWindow();
    updateCanvasTips();
    // -1 leaves no pair selected.
    components_->editing.select(-1, Points);
    components_->editing.startAfresh();
    refreshPairsWindow();
    // Returns the alignment as loaded, not `recorded` itself.
    return a;
}
