#include <QApplication>
#include <QKeyEvent>

#include "tools/ViewWindow.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// Views of the alignment on the canvases: the other image laid over each (blended or as a
// difference, or shown alone while the blink key is held) and the residual arrows. All off at
// first; off, the canvases show only their plain painting.

namespace {

void RefreshCanvases(WindowOverlay& window) {
    window.CVbr[0]->refresh();
    window.CVbr[1]->refresh();
}

// The menu's checks show the views' state, and the canvases show the views.
void ShowViews(WindowOverlay& window, const render::CanvasViews& views) {
    window.menus().setChecked("ToolsOverlay", views.overlay());
    window.menus().setChecked("ToolsDifference", views.difference());
    window.menus().setChecked("ToolsShowResiduals", views.arrows());
    RefreshCanvases(window);
}

}  // namespace

void WindowOverlay::showViewWindow() {
    if (!components_->viewWindow) {
        components_->viewWindow = new tools::ViewWindow(this);
        tools::ViewWindow* settings = components_->viewWindow;
        auto takeLook = [this, settings] {
            components_->views.setLook(settings->opacityPercent() / 100.0, settings->magnification());
        };
        takeLook();
        settings->onChanged = [this, takeLook] {
            takeLook();
            RefreshCanvases(*this);
        };
    }
    components_->viewWindow->show();
    components_->viewWindow->raise();
}

void WindowOverlay::setView(render::CanvasViews::View view, bool on) {
    const bool changed = components_->views.set(view, on);
    // Turned on from the menu, the overlay and the arrows bring their settings with them.
    if (on && (view == render::CanvasViews::Overlay || view == render::CanvasViews::Arrows)) showViewWindow();
    if (changed || view != render::CanvasViews::Blink) ShowViews(*this, components_->views);
}

bool WindowOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The blink key acts while the pointer is over a canvas, whichever control has the focus.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        for (int side = 0; side < 2; ++side)
            if (watched == CVbr[side]) components_->hoveredCanvas = event->type() == QEvent::Enter ? side : -1;
        if (event->type() == QEvent::Leave && components_->hoveredCanvas < 0) setView(render::CanvasViews::Blink, false);
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride) &&
        components_->hoveredCanvas >= 0) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == BlinkKey && key->modifiers() == Qt::NoModifier) {
            if (event->type() != QEvent::ShortcutOverride && !key->isAutoRepeat()) setView(render::CanvasViews::Blink, event->type() == QEvent::KeyPress);
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
