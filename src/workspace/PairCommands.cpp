#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <limits>
#include <memory>

#include "framework/Numbers.h"
#include "matching/PartnerSnap.h"
#include "tools/PairsWindow.h"
#include "workspace/WindowOverlay.h"

// The pairs beyond the canvases: the pairs table opened, leaving pairs out of the fit, deleting
// them from the table, and undo and redo of every pair change.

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
