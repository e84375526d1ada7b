/*
 * Ties the pairs table to the window's pairs: the table is opened with callbacks for use,
 * selection and deletion, and each pair edit is funnelled through afterPairEdit. afterPairEdit
 * refits or repaints, notes the change and closes an undo step. connectPairEditing gives the undo
 * history two functions, one capturing the pairs, parameters, fit text and model as a snapshot and
 * one putting a snapshot back on screen.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <limits>
#include <memory>

#include "framework/Numbers.h"
#include "matching/PartnerSnap.h"
#include "tools/PairsWindow.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// The pairs beyond the canvases: the pairs table opened, leaving pairs out of the fit, deleting
// them from the table, and undo and redo of every pair change.

void WindowOverlay::showPairsWindow() {
    // The table is created and wired once; later calls only show it, raise it and refill it.
    if (!components_->pairsWindow) {
        components_->pairsWindow = new tools::PairsWindow(this);
        components_->pairsWindow->onUseChanged = [this](int pair, bool used) { setPairUsed(pair, used); };
        components_->pairsWindow->onSelected = [this](int pair) {
            components_->editing.select(pair, Points);
            CVbr[0]->refresh();
            CVbr[1]->refresh();
            updateMagnifier();
        };
        components_->pairsWindow->onDelete = [this](int pair) { deletePair(pair); };
    }
    components_->pairsWindow->show();
    components_->pairsWindow->raise();
    refreshPairsWindow();
}

void WindowOverlay::selectPair(int pair) {
    // The table follows the selection only if it has been opened.
    if (components_->pairsWindow) components_->pairsWindow->selectPair(pair);
    components_->editing.select(pair, Points);
    CVbr[0]->refresh();
    CVbr[1]->refresh();
    updateMagnifier();
}

void WindowOverlay::afterPairEdit() {
    Tools.pointTool.forgetHover();
    // An edit can remove the selected pair, so the selection is checked before anything draws it.
    components_->editing.keepSelectionValid(Points);
    // Without automatic fitting, only the canvases are repainted here.
    if (menuBar_->checked("ImageAutoFit")) {
        FindAlignment();
    } else {
        CVbr[0]->refresh();
        CVbr[1]->refresh();
    }
    noteModelChanges();
    components_->editing.endStep();
    updateMagnifier();
}

void WindowOverlay::setPairUsed(int pair, bool used) {
    // Unknown pairs and unchanged states return early, so no empty undo step is recorded.
    if (!Points.exists(pair) || Points.state(pair).used == used) return;
    Points.setUsed(pair, used);
    afterPairEdit();
}

void WindowOverlay::deletePair(int pair) {
    if (!Points.exists(pair)) return;
    Points.erase(pair);
    // The selection is cleared in both the editor and the table, since the deleted index no longer
    // names this pair.
    components_->editing.select(-1, Points);
    if (components_->pairsWindow) components_->pairsWindow->selectPair(-1);
    afterPairEdit();
}

void WindowOverlay::connectPairEditing() {
    interaction::PairEditing& editing = components_->editing;
    editing.current = [this] {
        return interaction::PairSnapshot{Points.PointBRx, Points.PointBRy, Points.states, EFvalue,
                                         ST[12]->text().toStdString(), components_->model};
    };
    editing.show = [this](const interaction::PairSnapshot& s) {
        Points.assign(s.x, s.y, s.states);
        Tools.pointTool.forgetHover();
        components_->editing.keepSelectionValid(Points);
        for (framework::Timer& timer : EFtimer) timer.off();  // a typed value not yet taken goes too
        ST[12]->setText(QString::fromStdString(s.fitResult));
        // The model is restored before showModelChoice, so the menu and the fields' enabled state
        // match the snapshot.
        components_->model = s.model;
        showModelChoice();
        showParameters(s.parameters);
        updateMagnifier();
    };
}
