/*
 * Paints the base widget first, then gives onPaint, if set, a Graphics drawing on this widget.
 */
#include "framework/PaintedPanel.h"

namespace framework {

void PaintedPanel::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!onPaint) return;
    Graphics g(this);
    onPaint(g);
}

}  // namespace framework
