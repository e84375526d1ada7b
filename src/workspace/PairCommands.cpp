#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <limits>
#include <memory>

#include "framework/Numbers.h"
#include "matching/PartnerSnap.h"
#include "tools/PairsWindow.h"
#include "workspace/WindowOverlay.h"

// The pairs beyond the canvases: their figures and the pairs table, leaving pairs out of the
// fit, deleting them from the table, and undo and redo of every pair change.

const render::KeptImage* WindowOverlay::shownImage(int side) const {
    const int k = POPbr[side]->currentIndex();
    return BRpcount[side] > 0 && k >= 0 && k < BRpcount[side] ? &BRpictures[side][k] : nullptr;
}

std::array<geometry::ImageFrame, 2> WindowOverlay::shownFrames() const {
    std::array<geometry::ImageFrame, 2> frames{};
    for (int side = 0; side < 2; ++side)
        if (const render::KeptImage* image = shownImage(side))
            frames[side] = {static_cast<double>(image->width), static_cast<double>(image->height)};
    return frames;
}

analysis::FitReport WindowOverlay::fitReport() const {
    const int n = Points.upperBound() + 1;
    std::unique_ptr<bool[]> usedArray(new bool[n > 0 ? n : 1]), attentionArray(new bool[n > 0 ? n : 1]);
    for (int k = 0; k < n; ++k) {
        usedArray[k] = Points.state(k).used;
        attentionArray[k] = Points.state(k).needsAttention();
    }
    analysis::AnalysisInput input;
    input.pairs = Points.view();
    input.used = {usedArray.get(), static_cast<std::size_t>(n)};
    input.needsAttention = {attentionArray.get(), static_cast<std::size_t>(n)};
    input.mapping = transform();
    input.canvasSize = CanvasSize;
    input.frames = shownFrames();
    return analysis::Analyse(input);
}

void WindowOverlay::refreshPairsWindow() {
    if (!pairsWindow_ || !pairsWindow_->isVisible()) return;
    const analysis::FitReport report = fitReport();
    const auto frames = shownFrames();
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    std::vector<tools::PairRow> rows;
    rows.reserve(report.pairs.size());
    for (int k = 0; k <= Points.upperBound(); ++k) {
        tools::PairRow row;
        row.pair = k;
        const auto& [blue, red] = frames;
        row.blueX = blue.valid() ? blue.pixelX(Points.PointBRx[0][k]) : none;
        row.blueY = blue.valid() ? blue.pixelY(Points.PointBRy[0][k]) : none;
        row.redX = red.valid() ? red.pixelX(Points.PointBRx[1][k]) : none;
        row.redY = red.valid() ? red.pixelY(Points.PointBRy[1][k]) : none;
        row.figures = report.pairs[k];
        const interaction::PairState state = Points.state(k);
        switch (state.snap) {
        case interaction::PairState::Snap::Snapped: row.snapNote = QStringLiteral("partner snapped"); break;
        case interaction::PairState::Snap::NotSnapped:
            row.snapNote = QStringLiteral("partner not snapped: %1")
                               .arg(QString::fromStdString(
                                   matching::SnapFailureText(static_cast<matching::SnapFailure>(state.snapFailure))));
            row.notSnapped = true;
            break;
        case interaction::PairState::Snap::None: break;
        }
        rows.push_back(row);
    }
    pairsWindow_->showReport(report, std::move(rows));
}

void WindowOverlay::showPairsWindow() {
    if (!pairsWindow_) {
        pairsWindow_ = new tools::PairsWindow(this);
        pairsWindow_->onUseChanged = [this](int pair, bool used) { setPairUsed(pair, used); };
        pairsWindow_->onSelected = [this](int pair) {
            editing_.select(pair, Points);
            CVbr[0]->refresh();
            CVbr[1]->refresh();
            updateMagnifier();
        };
        pairsWindow_->onDelete = [this](int pair) { deletePair(pair); };
    }
    pairsWindow_->show();
    pairsWindow_->raise();
    refreshPairsWindow();
}

void WindowOverlay::selectPair(int pair) {
    if (pairsWindow_) pairsWindow_->selectPair(pair);
    editing_.select(pair, Points);
    CVbr[0]->refresh();
    CVbr[1]->refresh();
    updateMagnifier();
}

void WindowOverlay::afterPairEdit() {
    Tools.pointTool.forgetHover();
    editing_.keepSelectionValid(Points);
    if (menuBar_->checked("ImageAutoFit")) {
        FindAlignment();
    } else {
        CVbr[0]->refresh();
        CVbr[1]->refresh();
    }
    noteModelChanges();
    commitPairStep();
    updateMagnifier();
}

void WindowOverlay::setPairUsed(int pair, bool used) {
    if (!Points.exists(pair) || Points.state(pair).used == used) return;
    Points.setUsed(pair, used);
    afterPairEdit();
}

void WindowOverlay::deletePair(int pair) {
    if (!Points.exists(pair)) return;
    Points.erase(pair);
    editing_.select(-1, Points);
    if (pairsWindow_) pairsWindow_->selectPair(-1);
    afterPairEdit();
}

interaction::PairSnapshot WindowOverlay::pairSnapshot() const {
    return {Points.PointBRx, Points.PointBRy, Points.states, EFvalue, ST[12]->text().toStdString()};
}

void WindowOverlay::commitPairStep() { editing_.commit(pairSnapshot()); }

void WindowOverlay::resetPairHistory() { editing_.reset(pairSnapshot()); }

void WindowOverlay::restorePairs(const interaction::PairSnapshot& s) {
    Points.assign(s.x, s.y, s.states);
    Tools.pointTool.forgetHover();
    editing_.keepSelectionValid(Points);
    for (framework::Timer& timer : EFtimer) timer.off();  // a typed value not yet taken goes too
    ST[12]->setText(QString::fromStdString(s.fitResult));
    showParameters(s.parameters);
    updateMagnifier();
}

void WindowOverlay::undoPairChange() {
    // A change not yet a step (a typed parameter) becomes one first.
    if (auto back = editing_.undo(pairSnapshot())) restorePairs(*back);
}

void WindowOverlay::redoPairChange() {
    if (auto forward = editing_.redo(pairSnapshot())) restorePairs(*forward);
}
