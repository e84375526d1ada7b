#pragma once
#include <QImage>

#include "framework/Color.h"

namespace framework {

class Graphics;

// A raster picture of 32 bits per pixel with per-pixel RGB access and a drawing surface.
// Copies share pixels until one of them is written (the storage is Qt's implicitly shared image).
class Picture {
public:
    Picture() = default;
    // A new picture, every pixel white.
    Picture(int width, int height);
    // A picture of width x height drawing units on a screen with `ratio` device pixels to a unit:
    // its pixels are device pixels, its drawing surface works in units.
    Picture(int width, int height, double ratio);
    // Adopts a decoded image, converted to 32 bits per pixel.
    explicit Picture(const QImage& image);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // The size in drawing units, and device pixels per unit (1 on an ordinary screen).
    double ratio() const { return image_.isNull() ? 1.0 : image_.devicePixelRatio(); }
    int unitWidth() const { return qRound(width() / ratio()); }
    int unitHeight() const { return qRound(height() / ratio()); }

    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color color);

    // Transparent mode: when this picture is drawn, its pure-white pixels are left undrawn.
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);

    Graphics graphics();

    const QImage& image() const { return image_; }
    QImage& image() { return image_; }
    // The image as it is drawn: with transparent mode on, pure white turned fully transparent.
    const QImage& drawable() const;

private:
    QImage image_;
    bool transparent_ = false;
    mutable QImage masked_;
};

}  // namespace framework
