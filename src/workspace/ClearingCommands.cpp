#include <QLabel>
#include <QPushButton>

#include "workspace/WindowOverlay.h"

void WindowOverlay::ClearAlignmentPoints() {
    Points.clear();
    // The hover state named a pair that is gone: the next press adds a pair.
    Tools.pointTool.forgetHover();
    CVbr[0]->refresh();
    CVbr[1]->refresh();
    ST[12]->setText("");
}

void WindowOverlay::ClearLines(int side) {
    Lines.clear(side);
    UpdateLineButtons(side);
    CVbr[0]->refresh();
    CVbr[1]->refresh();
}

void WindowOverlay::ClearLinesBR_Action(int side) { ClearLines(side); }

void WindowOverlay::UpdateLineButtons(int side) {
    const bool hasLines = Lines.hasLines(side);
    UndoBr[side]->setEnabled(hasLines);
    ClearLinesBR[side]->setEnabled(hasLines);
}
