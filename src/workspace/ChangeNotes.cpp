#include <QComboBox>

#include "framework/Canvas.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// Changes noted as they happen: the session told (unsaved work, the recovery write due), the
// pairs table and the title brought up to date, and the canvases' tips.

void WindowOverlay::noteChange() {
    components_->session.noteChange();
    refreshPairsWindow();
}

void WindowOverlay::noteModelChanges() {
    if (components_->session.noteChangesSince()) refreshPairsWindow();
}

document::SessionHost::Work WindowOverlay::work() const {
    return {Points.revision, Lines.revision, Points.upperBound() >= 0 || Lines.hasLines(0) || Lines.hasLines(1)};
}

void WindowOverlay::sessionChanged() {
    // The alignment's name first, the program's window name after it; [*] is where the platform
    // puts its unsaved-changes mark.
    setWindowTitle(components_->session.name() + QStringLiteral("[*] — Vuviziv"));
    setWindowModified(components_->session.workToLose());
}

void WindowOverlay::updateCanvasTips() {
    for (int side = 0; side < 2; ++side) {
        const QString tip = side == 0 ? QStringLiteral("Drop the blue image here, or open it with File › Open Blue Image…")
                                      : QStringLiteral("Drop the red image here, or open it with File › Open Red Image…");
        CVbr[side]->setToolTip(BRpcount[side] == 0 ? tip : QString());
    }
}

WindowComponents& WindowOverlay::components() { return *components_; }
