/*
 * Places the main window's controls for the chosen display size of 256, 512 or 1024. Each
 * control's design rectangle is recorded at size 256 when it is created. Layout turns those
 * rectangles into real positions: bottom-anchored window controls move down by the content's
 * growth, the canvases take the display size, and page controls are placed inside their page
 * panels. ResizeWindow rebuilds the canvas backgrounds, sets the content size (which runs Layout),
 * repaints and updates the Size menu. AutoSizeToMaximumFit and chooseDisplaySize pick a size, and
 * SizeFitsScreen checks it against the screen.
 */
#include "framework/PaintedPanel.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>

#include "framework/Platform.h"
#include "framework/TransientNotice.h"

namespace {
// This is the tab panel's designed top-left, the same point CreateControls gives the tab panel.
constexpr QPoint TabPanelDesignOrigin(22, 331);
}

void WindowOverlay::Layout() {
    // setContentSize runs in the constructor before CreateControls makes the tab panel and the
    // placements, so until then there is nothing to place.
    if (!TP) return;
    // Controls anchored to the bottom keep their designed distance to the bottom edge.
    const int bottomShift = contentHeight() - DesignHeight;
    for (const WindowComponents::Placement& p : components_->placements) {
        if (p.page >= 0) continue;
        QRect r = p.design;
        if (p.anchoredBottom) r.translate(0, bottomShift);
        p.control->setGeometry(r);
    }
    // Canvases and the right popup follow the display size.
    const int size = CanvasSize > 0 ? CanvasSize : 256;
    // W256rcanvas is the right canvas's x at size 256, read in Event_Open; at 512 with a baseline
    // of 295 it gives 551. Until the value is positive, the designed 295 is used.
    const int rightLeft = W256rcanvas > 0 ? W256rcanvas + size - 256 : 295;
    CVbr[0]->setGeometry(22, 16, size, size);
    CVbr[1]->setGeometry(rightLeft, 16, size, size);
    // The placement loop above has already set this popup's bottom-shifted y, so here it only
    // moves across to follow the right canvas.
    POPbr[1]->move(rightLeft, POPbr[1]->y());

    // Page controls move with the tab panel.
    const int tabBarHeight = TP->tabBar()->sizeHint().height();
    const QPoint pageOrigin = TP->pos() + QPoint(0, tabBarHeight);
    for (QWidget* page : components_->pages)
        page->setGeometry(QRect(pageOrigin, QSize(TP->width(), TP->height() - tabBarHeight)));
    // Translating by the negated designed page origin makes designs local to the page panel. With
    // a 20-pixel tab bar, field (113, 429) lands at (91, 78) inside its page.
    const QPoint designPageOrigin = TabPanelDesignOrigin + QPoint(0, tabBarHeight);
    for (const WindowComponents::Placement& p : components_->placements)
        if (p.page >= 0) p.control->setGeometry(p.design.translated(-designPageOrigin));
}

void WindowOverlay::showPage(int page) {
    // Only the panel matching the tab index is shown; an index outside 0–2 hides all three.
    for (int i = 0; i < 3; ++i) components_->pages[i]->setVisible(i == page);
}

void WindowOverlay::ResizeWindow(int size) {
    // An untested size is reported but still applied.
    if (size != 256 && size != 512 && size != 1024)
        framework::Platform().messageBox("Untested size in ResizeWindow.");
    const int d = size - 256;
    CVbackground[0] = framework::Picture(size, size, canvasRatio());
    CVbackground[1] = framework::Picture(size, size, canvasRatio());
    CanvasSize = size;
    // Two canvases sit side by side, so the width grows by 2d and the height by d; at 1024 that is
    // 1536 more across and 768 more down.
    setContentSize(W256width + 2 * d, W256height + d);  // also places the canvases and popups
    DrawBackground(0);
    DrawBackground(1);
    CVbr[0]->refresh();
    CVbr[1]->refresh();
    update();
    UpdateSizeMenu();
    refreshPairsWindow();  // residuals in canvas pixels follow the display size
}

void WindowOverlay::UpdateSizeMenu() {
    auto& m = *menuBar_;
    for (const char* name : {"Size256", "Size512", "Size1024", "SizePen1", "SizePen2", "SizePen3"})
        m.setChecked(name, false);
    // A pen size outside 1–3, or a canvas size other than the three, leaves that group with
    // nothing checked.
    if (PenSize >= 1 && PenSize <= 3) m.setChecked(QStringLiteral("SizePen%1").arg(PenSize), true);
    if (CanvasSize == 256 || CanvasSize == 512 || CanvasSize == 1024)
        m.setChecked(QStringLiteral("Size%1").arg(CanvasSize), true);
}

namespace {
// Whether the window at a display size fits the screen, across and down.
bool SizeFitsScreen(const WindowOverlay& window, int size) {
    // The window's frame: its menu bar, and a title bar the system adds.
    constexpr int TitleBar = 30;
    const int d = size - 256;
    framework::PlatformServices& platform = framework::Platform();
    // Both comparisons are strict, and the height also counts the menu bar and a fixed allowance
    // for the title bar.
    return window.W256width + 2 * d < platform.availableScreenWidth() &&
           window.W256height + d + window.menuBar()->sizeHint().height() + TitleBar < platform.availableScreenHeight();
}
}  // namespace

// Only 1024 and then 512 are tried; if neither fits, the window keeps the 256 set in Event_Open.
void WindowOverlay::AutoSizeToMaximumFit() {
    // The largest size whose window fits the screen, across and down.
    if (SizeFitsScreen(*this, 1024)) {
        ResizeWindow(1024);
    } else if (SizeFitsScreen(*this, 512)) {
        ResizeWindow(512);
    }
}

void WindowOverlay::chooseDisplaySize(int size) {
    ResizeWindow(size);
    // width() and height() are read after ResizeWindow, so the message gives the new window's
    // size; size 256 is never warned about.
    if (size != 256 && !SizeFitsScreen(*this, size))
        notice_->showMessage(QStringLiteral("Display size %1 needs a window of %2 × %3 pixels, more than this screen "
                                            "shows: part of the window lies off the screen. A smaller size fits.")
                                 .arg(size).arg(width()).arg(height()),
                             8000);
}

void WindowOverlay::setContentSize(int width, int height) {
    content_->setFixedSize(width, height);
    // The menu bar's height at this width is used where it gives one, and its size hint otherwise.
    const int menuHeight = menuBar()->heightForWidth(width) > 0
                               ? menuBar()->heightForWidth(width)
                               : menuBar()->sizeHint().height();
    // The window is fixed to the content plus the menu bar, so the user cannot resize it by
    // dragging.
    setFixedSize(width, height + menuHeight);
    Layout();
}

int WindowOverlay::contentWidth() const { return content_->width(); }

int WindowOverlay::contentHeight() const { return content_->height(); }

QWidget* WindowOverlay::content() const { return content_; }
