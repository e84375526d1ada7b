/*
 * Keeps one scaled copy of a source image and rebuilds it only when the cache is empty or the
 * source's cache key, the requested size or the pixel ratio differ; clear forces the next call to
 * rebuild.
 */
#include "render/ScaledImageCache.h"

namespace render {

const QImage& ScaledImageCache::scaled(const QImage& source, QSize size, double ratio) {
    if (scaled_.isNull() || sourceKey_ != source.cacheKey() || scaled_.size() != size ||
        scaled_.devicePixelRatio() != ratio) {
        // At the requested size the source itself is kept, and no scaling is done.
        scaled_ = source.size() == size
                      ? source
                      : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (ratio != 1.0) scaled_.setDevicePixelRatio(ratio);
        sourceKey_ = source.cacheKey();
    }
    return scaled_;
}

void ScaledImageCache::clear() {
    scaled_ = QImage();
    sourceKey_ = 0;
}

}  // namespace render
