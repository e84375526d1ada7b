#pragma once
#include <QImage>

namespace render {

// The selected image of a side scaled to its place on the canvas. Scaling a large photograph
// takes far longer than composing a background, so the scaled copy is kept until the image,
// the selection or the display size changes.
class ScaledImageCache {
public:
    const QImage& scaled(const QImage& source, QSize size);
    void clear();

private:
    qint64 sourceKey_ = 0;
    QImage scaled_;
};

}  // namespace render
