#pragma once
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "framework/FileType.h"
#include "framework/Graphics.h"
#include "framework/MouseCursor.h"

class QMimeData;

namespace framework {

// One dropped thing: a file, or data without a file behind it.
struct DropItem {
    bool isFile = false;
    QString path;  // the file's path when isFile
};

// A drawing area with mouse, paint and drop events. It keeps a backing image: the paint handler
// draws into it, and so does drawing from any other handler, which then shows at once; a
// repaint copies only the touched area to the screen.
class Canvas : public QWidget {
    Q_OBJECT
public:
    Canvas(int index, QWidget* parent);

    int index() const { return index_; }

    // Handlers; positions are in pixels relative to this canvas.
    std::function<void(Graphics&)> onPaint;
    // True takes the press: the drags and the release go to this canvas, also from outside it.
    // False: no drag or release follows.
    std::function<bool(int x, int y)> onMouseDown;
    std::function<void(int x, int y)> onMouseDrag;
    std::function<void(int x, int y)> onMouseUp;
    // Only while no button is down.
    std::function<void(int x, int y)> onMouseMove;
    std::function<void()> onMouseExit;
    std::function<void(const std::vector<DropItem>&)> onDrop;

    // Later repaint with the background erased first: the paint handler runs again.
    void refresh();
    // The same for a part of the canvas: the paint handler runs clipped to it. After drawing
    // from outside the paint handler the whole canvas is repainted instead, so nothing drawn
    // that way outlives a repaint.
    void refresh(const QRect& area);
    // A drawing surface usable outside the paint handler.
    Graphics graphics();

    void setMouseCursor(MouseCursor cursor);
    // The paint handler draws every pixel of the canvas: the erase before it would only be
    // painted over, so it is left out.
    void setPaintCoversCanvas(bool covers) { paintCovers_ = covers; }

    // Accept drags carrying pictures and files of these types.
    void acceptDrops(bool pictures, std::vector<FileType> types);

    // The backing image as last drawn (for tests and for drawing the window into a picture).
    const QImage& backing() const { return backing_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void renderIfNeeded();
    // The pointer position in whole pixels, truncated toward zero.
    static QPoint pixelPosition(const QMouseEvent& event);
    bool acceptsDrag(const QMimeData& data) const;

    int index_;
    QImage backing_;
    bool needsRepaint_ = true;
    QRect pendingArea_;
    bool drawnOutsidePaint_ = false;
    bool pressTaken_ = false;
    bool paintCovers_ = false;
    bool acceptPictures_ = false;
    std::vector<FileType> acceptedTypes_;
};

}  // namespace framework
