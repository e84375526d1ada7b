#include <QApplication>
#include <QKeyEvent>

#include "tools/ViewWindow.h"
#include "workspace/WindowOverlay.h"

// Views of the alignment on the canvases: the other image laid over each (blended or as a
// difference, or shown alone while the blink key is held) and the residual arrows. All off at
// first; off, the canvases show only their plain painting.

bool WindowOverlay::canvasExtrasShown() const { return views_.extrasShown(); }

void WindowOverlay::refreshCanvasExtras() {
    // The menu's checks show the views' state.
    menuBar_->setChecked("ToolsOverlay", views_.overlay());
    menuBar_->setChecked("ToolsDifference", views_.difference());
    menuBar_->setChecked("ToolsShowResiduals", views_.arrows());
    refreshCanvases();
}

double WindowOverlay::overlayOpacity() const { return viewWindow_ ? viewWindow_->opacityPercent() / 100.0 : 0.5; }
double WindowOverlay::arrowMagnification() const { return viewWindow_ ? viewWindow_->magnification() : 10; }

void WindowOverlay::refreshCanvases() {
    CVbr[0]->refresh();
    CVbr[1]->refresh();
}

void WindowOverlay::showViewWindow() {
    if (!viewWindow_) {
        viewWindow_ = new tools::ViewWindow(this);
        viewWindow_->onChanged = [this] { refreshCanvases(); };
    }
    viewWindow_->show();
    viewWindow_->raise();
}

void WindowOverlay::setOverlay(bool on) {
    views_.setOverlay(on);
    if (on) showViewWindow();
    refreshCanvasExtras();
}

void WindowOverlay::setDifference(bool on) {
    views_.setDifference(on);
    refreshCanvasExtras();
}

void WindowOverlay::setResidualArrows(bool on) {
    views_.setArrows(on);
    if (on) showViewWindow();
    refreshCanvasExtras();
}

void WindowOverlay::setBlink(bool on) {
    if (views_.setBlink(on)) refreshCanvasExtras();
}

bool WindowOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The blink key acts while the pointer is over a canvas, whichever control has the focus.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        for (int side = 0; side < 2; ++side)
            if (watched == CVbr[side]) hoveredCanvas_ = event->type() == QEvent::Enter ? side : -1;
        if (event->type() == QEvent::Leave && hoveredCanvas_ < 0) setBlink(false);
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride) &&
        hoveredCanvas_ >= 0) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == BlinkKey && key->modifiers() == Qt::NoModifier) {
            if (event->type() != QEvent::ShortcutOverride && !key->isAutoRepeat()) setBlink(event->type() == QEvent::KeyPress);
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
