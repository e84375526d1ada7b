#pragma once
#include <QPainter>
#include <QRect>
#include <functional>
#include <memory>
#include <span>

#include "framework/Color.h"

class QPaintDevice;

namespace framework {

class Picture;

// A drawing surface on a picture, a canvas or the window. Coordinates are whole pixels. The pen
// hangs below and to the right of the point it is drawn at, like a pen of width w covering
// pixels x .. x + w - 1, and outlines of rectangles and ovals lie inside their bounding box.
class Graphics {
public:
    // Draws onto `device`; `touched` (if given) receives the area drawn when the surface ends.
    explicit Graphics(QPaintDevice* device, std::function<void(const QRect&)> touched = {});
    Graphics(Graphics&&) noexcept;
    Graphics& operator=(Graphics&&) = delete;
    ~Graphics();

    int penWidth = 1;
    int penHeight = 1;
    Color foreColor = Black;
    // True draws without anti-aliasing.
    bool useOldRenderer = false;

    // Nothing is drawn outside this rectangle from now on.
    void setClip(const QRect& area);
    // Drawing done on painter() directly may cover the whole surface: shown in full.
    void touchAll();

    void drawLine(int x1, int y1, int x2, int y2);
    // Many lines with the same pen, one after the other: the same pixels as drawing them one by
    // one, for less work per line.
    struct Line {
        int x1, y1, x2, y2;
    };
    void drawLines(std::span<const Line> lines);
    void drawOval(int left, int top, int width, int height);
    void drawRect(int left, int top, int width, int height);
    void fillRect(int left, int top, int width, int height);
    // The whole picture, unscaled, with its top-left corner at (x, y).
    void drawPicture(const Picture& picture, int x, int y);
    // The source rectangle of the picture into the destination rectangle, scaled smoothly.
    void drawPicture(const Picture& picture, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                     int sh);

    // The painter itself; whatever the caller sets on it, the next stroke sets its pen anew.
    QPainter& painter() {
        stroke_ = StrokeState{};
        return *painter_;
    }

private:
    void prepareStroke();
    void touch(const QRectF& area);

    std::unique_ptr<QPainter> painter_;
    std::function<void(const QRect&)> touched_;
    QRect touchedArea_;
    // The stroke settings last handed to the painter; a stroke with the same ones skips the
    // painter's state change (thousands of line segments share one pen).
    struct StrokeState {
        int width = -1;
        Color color;
        bool antialiased = false;
        friend bool operator==(const StrokeState&, const StrokeState&) = default;
    };
    StrokeState stroke_;
};

}  // namespace framework
