#pragma once
#include <QImage>

namespace render {

// The selected image of a side scaled to its place on the canvas. Scaling a large photograph
// takes far longer than composing a background, so the scaled copy is kept until the image,
// the selection or the display size changes.
class ScaledImageCache {
public:
    // `size` in device pixels; the copy carries `ratio`, so it is drawn at size / ratio units.
    const QImage& scaled(const QImage& source, QSize size, double ratio = 1.0);
    void clear();

private:
    qint64 sourceKey_ = 0;
    QImage scaled_;
};

}  // namespace render
