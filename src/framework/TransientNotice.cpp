/*
 * A styled label stays hidden until showMessage sizes it, centres it near its parent's bottom edge
 * and shows it. A single-shot timer then calls dismiss.
 */
#include "framework/TransientNotice.h"

namespace framework {

TransientNotice::TransientNotice(QWidget* parent) : QLabel(parent) {
    setStyleSheet("QLabel { background: rgba(40, 40, 40, 225); color: white; border-radius: 4px; padding: 6px 10px; }");
    setWordWrap(false);
    // Mouse events pass through to the widgets beneath the notice.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TransientNotice::dismiss);
    hide();
}

void TransientNotice::showMessage(const QString& text, int milliseconds) {
    setText(text);
    adjustSize();
    const QWidget* area = parentWidget();
    // The width is capped at the parent's width less 16: for a 300-wide parent, a 400-wide label
    // becomes 284 wide and is placed at x = 8.
    const int width = std::min(this->width(), area->width() - 16);
    resize(width, height());
    move((area->width() - width) / 2, area->height() - height() - 12);
    raise();
    show();
    // start() restarts a running timer, so each new message gets its full time.
    timer_.start(milliseconds);
}

void TransientNotice::dismiss() {
    timer_.stop();
    hide();
}

}  // namespace framework
