/*
 * Keeps a QImage in RGB32, white when newly made. setPixel, setTransparent and graphics() each
 * drop the cached masked_ image. drawable() rebuilds that cache on demand when transparent mode is
 * on, and otherwise returns the image itself.
 */
#include "framework/Picture.h"

#include "framework/Graphics.h"

namespace framework {

Picture::Picture(int width, int height) : image_(width, height, QImage::Format_RGB32) {
    image_.fill(Qt::white);
}

Picture::Picture(int width, int height, double ratio)
    : image_(qRound(width * ratio), qRound(height * ratio), QImage::Format_RGB32) {
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
}

Picture::Picture(const QImage& image)
    : image_(image.format() == QImage::Format_RGB32 ? image
                                                    : image.convertToFormat(QImage::Format_RGB32)) {}

Color Picture::pixel(int x, int y) const {
    const QRgb rgb = image_.pixel(x, y);
    return Color{static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                 static_cast<std::uint8_t>(qBlue(rgb))};
}

void Picture::setPixel(int x, int y, Color color) {
    image_.setPixel(x, y, qRgb(color.red, color.green, color.blue));
    masked_ = QImage();
}

void Picture::setTransparent(bool on) {
    transparent_ = on;
    masked_ = QImage();
}

Graphics Picture::graphics() {
    // The cache is cleared before the surface is handed out, since whatever is drawn through it
    // changes the pixels.
    masked_ = QImage();
    return Graphics(&image_);
}

const QImage& Picture::drawable() const {
    if (!transparent_) return image_;
    // The mask is rebuilt when it is empty or of another size. Every pixel whose RGB bits are all
    // ones becomes 0, which is fully transparent, whatever its alpha byte was.
    if (masked_.isNull() || masked_.size() != image_.size()) {
        masked_ = image_.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < masked_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(masked_.scanLine(y));
            for (int x = 0; x < masked_.width(); ++x)
                if ((line[x] & 0x00ffffffu) == 0x00ffffffu) line[x] = 0;
        }
    }
    return masked_;
}

}  // namespace framework
