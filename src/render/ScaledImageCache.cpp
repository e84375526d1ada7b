#include "render/ScaledImageCache.h"

namespace render {

const QImage& ScaledImageCache::scaled(const QImage& source, QSize size) {
    if (scaled_.isNull() || sourceKey_ != source.cacheKey() || scaled_.size() != size) {
        scaled_ = source.size() == size
                      ? source
                      : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sourceKey_ = source.cacheKey();
    }
    return scaled_;
}

void ScaledImageCache::clear() {
    scaled_ = QImage();
    sourceKey_ = 0;
}

}  // namespace render
