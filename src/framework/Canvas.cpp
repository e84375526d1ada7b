/*
 * A widget that renders through a backing image. The refresh calls mark the whole canvas or an
 * area as stale, renderIfNeeded reruns onPaint into the stale part of the backing, and paintEvent
 * copies only the exposed rectangle to the screen. Drawing obtained through graphics() goes
 * straight into the backing and asks for a screen update of what it touched; drawnOutsidePaint_
 * then turns the next partial refresh into a full one. Drags and the release go to the handlers
 * only after a press was taken, and drops are filtered by picture content and file extension.
 */
#include "framework/Canvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "framework/Numbers.h"

namespace framework {

Canvas::Canvas(int index, QWidget* parent) : QWidget(parent), index_(index) {
    setMouseTracking(true);
    // Opaque painting fits because paintEvent covers its whole rectangle from the backing, so Qt
    // need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Canvas::refresh() {
    needsRepaint_ = true;
    pendingArea_ = QRect();
    update();
}

void Canvas::refresh(const QRect& area) {
    // A partial repaint would run onPaint only inside the area and leave the outside drawing
    // elsewhere on the backing; a full repaint clears all of it.
    if (needsRepaint_ || drawnOutsidePaint_) {
        refresh();
        return;
    }
    const QRect inside = area & rect();
    if (inside.isEmpty()) return;
    pendingArea_ |= inside;
    update(inside);
}

Graphics Canvas::graphics() {
    renderIfNeeded();
    drawnOutsidePaint_ = true;
    return Graphics(&backing_, [this](const QRect& area) { update(area); });
}

void Canvas::renderIfNeeded() {
    // The backing has the screen's device pixels; everything is drawn on it in canvas pixels.
    const qreal ratio = devicePixelRatioF();
    const QSize device = size() * ratio;
    // A resize, or a move to a screen with another pixel ratio, discards the old backing and
    // forces a full repaint.
    if (backing_.size() != device || backing_.devicePixelRatio() != ratio) {
        backing_ = QImage(device, QImage::Format_RGB32);
        backing_.setDevicePixelRatio(ratio);
        backing_.fill(Qt::white);
        needsRepaint_ = true;
    }
    QRect area;
    if (needsRepaint_) {
        area = rect();
    } else if (!pendingArea_.isEmpty()) {
        area = pendingArea_;
    } else {
        return;
    }
    needsRepaint_ = false;
    pendingArea_ = QRect();
    // Only a full repaint wipes everything that was drawn outside the paint handler.
    if (area == rect()) drawnOutsidePaint_ = false;
    if (!paintCovers_) QPainter(&backing_).fillRect(area, Qt::white);
    if (onPaint) {
        Graphics g(&backing_);
        if (area != rect()) g.setClip(area);
        onPaint(g);
    }
}

void Canvas::paintEvent(QPaintEvent* event) {
    renderIfNeeded();
    QPainter painter(this);
    const qreal ratio = backing_.devicePixelRatio();
    const QRectF area(event->rect());
    // The source rectangle is scaled by the ratio: at a ratio of 2, the widget area (10,10,50,20)
    // reads backing pixels (20,20,100,40).
    painter.drawImage(area, backing_, QRectF(area.topLeft() * ratio, area.size() * ratio));
}

void Canvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    needsRepaint_ = true;
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    const QPoint p = pixelPosition(*event);
    pressTaken_ = onMouseDown ? onMouseDown(p.x(), p.y()) : false;
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = pixelPosition(*event);
    if (event->buttons() == Qt::NoButton) {
        if (onMouseMove) onMouseMove(p.x(), p.y());
    } else if (pressTaken_ && onMouseDrag) {
        onMouseDrag(p.x(), p.y());
    }
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    // Only releasing the last held button ends a taken press; releasing one of two buttons keeps
    // the press.
    if (!pressTaken_ || event->buttons() != Qt::NoButton) return;
    pressTaken_ = false;
    const QPoint p = pixelPosition(*event);
    if (onMouseUp) onMouseUp(p.x(), p.y());
}

void Canvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (onMouseExit) onMouseExit();
}

QPoint Canvas::pixelPosition(const QMouseEvent& event) {
    const QPointF p = event.position();
    return QPoint(ToInteger(p.x()), ToInteger(p.y()));
}

void Canvas::setMouseCursor(MouseCursor cursor) {
    switch (cursor) {
        case MouseCursor::StandardPointer: setCursor(Qt::ArrowCursor); break;
        case MouseCursor::HandOpen: setCursor(Qt::OpenHandCursor); break;
        case MouseCursor::InvisibleCursor: setCursor(Qt::BlankCursor); break;
        case MouseCursor::DeleteOnRelease: setCursor(Qt::ForbiddenCursor); break;
    }
}

void Canvas::acceptDrops(bool pictures, std::vector<FileType> types) {
    acceptPictures_ = pictures;
    acceptedTypes_ = std::move(types);
    setAcceptDrops(true);
}

bool Canvas::acceptsDrag(const QMimeData& data) const {
    if (acceptPictures_ && data.hasImage()) return true;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        for (const FileType& type : acceptedTypes_)
            if (type.matches(url.toLocalFile())) return true;
    }
    return false;
}

void Canvas::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrag(*event->mimeData())) event->acceptProposedAction();
}

void Canvas::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsDrag(*event->mimeData())) event->acceptProposedAction();
}

void Canvas::dropEvent(QDropEvent* event) {
    std::vector<DropItem> items;
    const QMimeData* data = event->mimeData();
    for (const QUrl& url : data->urls())
        items.push_back(url.isLocalFile() ? DropItem{true, url.toLocalFile()} : DropItem{});
    // Dropped image data that has no URL still reaches onDrop, as one item that is not a file.
    if (items.empty() && data->hasImage()) items.push_back(DropItem{});
    event->acceptProposedAction();
    if (onDrop) onDrop(items);
}

}  // namespace framework
