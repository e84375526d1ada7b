#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "framework/Platform.h"

#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

void WindowOverlay::ClearAlignmentPoints() {
    Points.clear();
    // The hover state named a pair that is gone: the next press adds a pair, and the pointer
    // says so at once.
    Tools.pointTool.forgetHover();
    for (framework::Canvas* canvas : CVbr) canvas->setMouseCursor(framework::MouseCursor::StandardPointer);
    CVbr[0]->refresh();
    CVbr[1]->refresh();
    ST[12]->setText("");
    noteModelChanges();
    components_->editing.endStep();
}

void WindowOverlay::ClearLines(int side) {
    Lines.clear(side);
    UpdateLineButtons(side);
    CVbr[0]->refresh();
    CVbr[1]->refresh();
    noteModelChanges();
}

void WindowOverlay::ClearLinesBR_Action(int side) { ClearLines(side); }

void WindowOverlay::UpdateLineButtons(int side) {
    const bool hasLines = Lines.hasLines(side);
    UndoBr[side]->setEnabled(hasLines);
    ClearLinesBR[side]->setEnabled(hasLines);
}

void WindowOverlay::_FileNewEraseAll_Action() {
    const framework::DialogButton answer = framework::Platform().messageDialog(
        this, {QStringLiteral("Are you sure you want to erase all and start over?"),
               QStringLiteral("All images, lines, alignment points and parameters will be cleared.")});
    if (answer != framework::DialogButton::Affirmative) return;
    for (int side = 0; side < 2; ++side) {
        ClearImages(side);
        Lines.clear(side);  // the repaints below show it
        UpdateLineButtons(side);
    }
    ClearAlignmentPoints();
    components_->model.fit.reset();  // the model chosen stays; nothing is left to fit it to
    ResetParameters();
    TP->setCurrentIndex(0);
    // A new, empty alignment: nothing in it to save, nothing to undo.
    components_->session.markSaved(QString());
    components_->editing.select(-1, Points);
    components_->editing.startAfresh();
    components_->session.scheduleRecoveryWrite();
}
