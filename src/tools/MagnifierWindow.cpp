/*
 * Implements the magnifier's two lenses and the window around them. Each Lens paints the pixels
 * that readPixels returns for its LensView area, with a crosshair on top. Drags, arrow keys and
 * the wheel go back to the window: moves are reported through onMove, and zoom through the combo
 * box. The window never moves a target itself, so a lens shows a new point only after showTarget
 * is called.
 */
#include "tools/MagnifierWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace tools {

QRect LensView::area() const {
    // No image has an edge of a billion pixels: a point beyond that (a huge typed parameter puts
    // it anywhere) shows none of it, and its pixels' numbers would not fit an int.
    constexpr double Far = 1e9;
    // For example, with x = 10.3, zoom 4 and width 256, the left is floor(-21.7) = -22 and the
    // right is ceil(42.3) = 43.
    const double l = std::floor(imageX(0)), t = std::floor(imageY(0)), r = std::ceil(imageX(width)),
                 b = std::ceil(imageY(height));
    // Written as a negation so that NaN, which fails every comparison, also gives an empty area.
    if (!(std::abs(l) < Far && std::abs(t) < Far && std::abs(r) < Far && std::abs(b) < Far)) return {};
    // QRect's corners are inclusive, so the far edge is one less; in the example the pixels run
    // from -22 to 42.
    return QRect(QPoint(int(l), int(t)), QPoint(int(r) - 1, int(b) - 1));
}

// One side's lens: paints the pixels, takes drags and arrow keys.
class Lens : public QWidget {
public:
    Lens(MagnifierWindow* window, int side) : QWidget(window), window_(window), side_(side) {
        // The fixed size equals LensView's default width and height.
        setFixedSize(256, 256);
        // The lens takes focus on click or Tab, so the arrow keys reach keyPressEvent.
        setFocusPolicy(Qt::StrongFocus);
        // Every paint covers the whole lens, either with the grey fill or with the image over an
        // area that spans the view by floor and ceil.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const MagnifierWindow::Target& t = window_->targets_[side_];
        const LensView view = window_->view(side_);
        const QRect area = view.area();
        // While the original pixels are still being read, readPixels gives a null image and the
        // message below is shown.
        const QImage pixels =
            t.shown && !area.isNull() && window_->readPixels ? window_->readPixels(side_, area) : QImage();
        if (pixels.isNull()) {
            p.fillRect(rect(), QColor(96, 96, 96));
            p.setPen(Qt::white);
            p.drawText(rect(), Qt::AlignCenter,
                       !t.shown        ? QStringLiteral("No image")
                       : area.isNull() ? QStringLiteral("Far outside the image")
                                       : QStringLiteral("Reading the original pixels…"));
        } else {
            // Each image pixel a square of zoom x zoom screen pixels, the point at the centre.
            const QRectF target(view.screenX(area.left()), view.screenY(area.top()), area.width() * double(view.zoom),
                                area.height() * double(view.zoom));
            p.drawImage(target, pixels);
        }
        if (t.shown) {
            // The crosshair: two contrasting lines each way, open at the point itself.
            const double cx = width() / 2.0, cy = height() / 2.0, gap = 4;
            // The wide dark line is drawn first, so the thin yellow line lies on top and shows on
            // both light and dark pixels.
            for (const auto& [colour, pen] : {std::pair{QColor(0, 0, 0, 160), 3.0}, std::pair{QColor(255, 230, 0), 1.0}}) {
                p.setPen(QPen(colour, pen));
                p.drawLine(QPointF(0, cy), QPointF(cx - gap, cy));
                p.drawLine(QPointF(cx + gap, cy), QPointF(width(), cy));
                p.drawLine(QPointF(cx, 0), QPointF(cx, cy - gap));
                p.drawLine(QPointF(cx, cy + gap), QPointF(cx, height()));
            }
        }
        if (hasFocus()) {
            p.setPen(QPen(palette().highlight().color(), 2));
            p.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        setFocus();
        const MagnifierWindow::Target& t = window_->targets_[side_];
        // Only a pair's point (pair >= 0) can be dragged; the pointer's target cannot.
        dragging_ = t.shown && t.pair >= 0 && event->button() == Qt::LeftButton;
        if (!dragging_) return;
        pressAt_ = event->position();
        // The start is kept, so each move is computed from the press and errors do not add up.
        startX_ = t.x, startY_ = t.y;
    }
    void mouseMoveEvent(QMouseEvent* event) override { dragTo(event->position(), false); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release sends final = true; after a press that began no drag, dragTo returns without
        // reporting.
        dragTo(event->position(), true);
        dragging_ = false;
    }
    void keyPressEvent(QKeyEvent* event) override {
        const double step = event->modifiers() & Qt::ShiftModifier ? MagnifierWindow::ShiftNudge : MagnifierWindow::Nudge;
        switch (event->key()) {
        case Qt::Key_Left: window_->nudge(side_, -step, 0); break;
        case Qt::Key_Right: window_->nudge(side_, step, 0); break;
        case Qt::Key_Up: window_->nudge(side_, 0, -step); break;
        case Qt::Key_Down: window_->nudge(side_, 0, step); break;
        // Other keys go to QWidget, so they still reach the parent.
        default: QWidget::keyPressEvent(event); return;
        }
    }
    // The wheel steps through the zooms: 1:1, 2:1, 4:1, 8:1.
    void wheelEvent(QWheelEvent* event) override {
        // One notch is 120 units; smaller deltas round to 0 and are ignored. For example, 240 from
        // 4:1 gives 8:1, since 16 is clamped to 8.
        const int steps = event->angleDelta().y() / 120;
        if (steps == 0) return;
        int zoom = window_->zoom();
        for (int k = 0; k < std::abs(steps); ++k) zoom = steps > 0 ? std::min(8, zoom * 2) : std::max(1, zoom / 2);
        window_->setZoom(zoom);
        event->accept();
    }
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    // The point follows the pointer in image pixels: one screen pixel is 1/zoom of an image pixel.
    void dragTo(QPointF at, bool final) {
        if (!dragging_) return;
        const MagnifierWindow::Target& t = window_->targets_[side_];
        const double zoom = window_->zoom();
        // For example, at zoom 4 a drag of 10 screen pixels to the right moves the point 2.5 image
        // pixels.
        const double x = startX_ + (at.x() - pressAt_.x()) / zoom, y = startY_ + (at.y() - pressAt_.y()) / zoom;
        // The move is only reported; targets_ changes when the owner calls showTarget.
        if (window_->onMove) window_->onMove(side_, t.pair, x, y, final);
    }

    MagnifierWindow* window_;
    int side_;
    bool dragging_ = false;
    QPointF pressAt_;
    double startX_ = 0, startY_ = 0;
};

MagnifierWindow::MagnifierWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Magnifier"));
    auto* grid = new QGridLayout(this);
    // Side 0 is captioned Blue and side 1 Red.
    const char* names[2] = {"Blue", "Red"};
    for (int side = 0; side < 2; ++side) {
        lenses_[side] = new Lens(this, side);
        captions_[side] = new QLabel(QString::fromLatin1(names[side]), this);
        grid->addWidget(lenses_[side], 0, side);
        grid->addWidget(captions_[side], 1, side);
    }
    zoom_ = new QComboBox(this);
    for (int z : {1, 2, 4, 8}) zoom_->addItem(QStringLiteral("%1:1").arg(z), z);
    // Index 2 is 4:1, which matches LensView's default zoom.
    zoom_->setCurrentIndex(2);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    zoomRow->addWidget(zoom_);
    zoomRow->addStretch(1);
    zoomRow->addWidget(new QLabel(QStringLiteral("Drag a pair's point, or click and nudge it with the arrow keys"), this));
    grid->addLayout(zoomRow, 2, 0, 1, 2);
    // Each lens reads its zoom from the combo box when it paints, so a repaint is enough.
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this] {
        for (Lens* lens : lenses_) lens->update();
    });
}

QWidget* MagnifierWindow::lens(int side) const { return lenses_[side]; }

int MagnifierWindow::zoom() const { return zoom_->currentData().toInt(); }

void MagnifierWindow::setZoom(int zoom) {
    const int index = zoom_->findData(zoom);
    // A zoom that is not one of 1, 2, 4 or 8 is ignored.
    if (index >= 0) zoom_->setCurrentIndex(index);
}

LensView MagnifierWindow::view(int side) const {
    // The view uses the lens's present size and the combo box's zoom.
    return {targets_[side].x, targets_[side].y, zoom(), lenses_[side]->width(), lenses_[side]->height()};
}

void MagnifierWindow::showTarget(int side, const Target& target) {
    targets_[side] = target;
    captions_[side]->setText(target.caption);
    lenses_[side]->update();
}

void MagnifierWindow::nudge(int side, double dx, double dy) {
    const Target& t = targets_[side];
    if (!t.shown || t.pair < 0 || !onMove) return;
    // A nudge is reported as final at once; the stored target stays where it was until showTarget.
    onMove(side, t.pair, t.x + dx, t.y + dy, true);
}

}  // namespace tools
