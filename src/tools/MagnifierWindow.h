#pragma once
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QLabel;

namespace tools {

// What a lens shows: the image pixels around a point (continuous image pixels, (0, 0) the
// top-left corner of the first pixel), enlarged `zoom` times.
struct LensView {
    double x = 0, y = 0;
    int zoom = 4;  // screen pixels per image pixel, 1 to 8
    int width = 256, height = 256;

    double imageX(double screenX) const { return x + (screenX - width / 2.0) / zoom; }
    double imageY(double screenY) const { return y + (screenY - height / 2.0) / zoom; }
    double screenX(double imageX) const { return (imageX - x) * zoom + width / 2.0; }
    double screenY(double imageY) const { return (imageY - y) * zoom + height / 2.0; }
    // The whole image pixels any part of which shows; empty when the point lies so far off any
    // image that their numbers would not fit an int.
    QRect area() const;
};

class Lens;

// The magnifier: a tool window with a lens for each image, showing its original pixels around
// the pointer or around the selected pair, a crosshair on the point. A pair's point can be
// dragged in its lens, far finer than a canvas pixel, or nudged with the arrow keys by a tenth of
// an image pixel (a whole one with Shift). It shows what it is given and reports the moves; the
// main window owns the pairs.
class MagnifierWindow : public QWidget {
    Q_OBJECT
public:
    explicit MagnifierWindow(QWidget* parent);

    static constexpr double Nudge = 0.1, ShiftNudge = 1.0;  // image pixels

    struct Target {
        bool shown = false;  // false: the side has no image, or nothing to show
        double x = 0, y = 0; // image pixels
        int pair = -1;       // the pair whose point this is; -1: the pointer, not movable
        QString caption;
    };
    // Centres side's lens on `target` and repaints it.
    void showTarget(int side, const Target& target);
    const Target& target(int side) const { return targets_[side]; }
    int zoom() const;
    void setZoom(int zoom);
    QWidget* lens(int side) const;
    LensView view(int side) const;

    // The original pixels of `area` on a side; a null image while they are being read.
    std::function<QImage(int side, const QRect& area)> readPixels;
    // A pair's point moved in a lens to (x, y) image pixels; `final` at the end of a drag and
    // for each nudge.
    std::function<void(int side, int pair, double x, double y, bool final)> onMove;

    // Moves the point of side's lens by (dx, dy) image pixels, as the arrow keys do.
    void nudge(int side, double dx, double dy);

private:
    friend class Lens;
    std::array<Lens*, 2> lenses_{};
    std::array<QLabel*, 2> captions_{};
    std::array<Target, 2> targets_{};
    QComboBox* zoom_ = nullptr;
};

}  // namespace tools
