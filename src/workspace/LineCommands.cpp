/*
 * Commands for the drawn lines: undoing a stroke, choosing the pen size and toggling smoothing,
 * each one repainting both canvases afterwards.
 */
#include "workspace/WindowOverlay.h"

void WindowOverlay::UndoBr_Action(int side) {
    // The window repaints only when undoStroke reports a removed stroke, but the buttons and the
    // change note are updated either way.
    if (Lines.undoStroke(side)) RefreshWindow();
    UpdateLineButtons(side);
    noteModelChanges();
}

void WindowOverlay::ChangePenSize(int size) {
    PenSize = size;
    UpdateSizeMenu();
    CVbr[0]->refresh();
    CVbr[1]->refresh();
}

void WindowOverlay::ToggleSmoothLines() {
    const bool smooth = !menuBar_->checked("SizeSmoothLines");
    menuBar_->setChecked("SizeSmoothLines", smooth);
    NotSmoothLines = !smooth;
    RefreshWindow();
}

void WindowOverlay::RefreshWindow() {
    CVbr[0]->refresh();
    CVbr[1]->refresh();
    update();
}
