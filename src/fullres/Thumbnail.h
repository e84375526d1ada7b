#pragma once
#include <QImage>
#include <QSize>
#include <QString>

namespace fullres {

// An image too large to decode whole, reduced while it is read (JPEG at 1/2 to 1/8 in the
// decoder, other formats a few rows at a time), so memory stays bounded whatever its size.
struct Thumbnail {
    QImage image;   // 32 bits, opaque, longer edge at most `maxEdge`; null when refused
    QSize size;     // the image's own size, upright as shown
    QString error;  // the decoder's reason when refused
};
Thumbnail ThumbnailOf(const QString& path, int maxEdge);

}  // namespace fullres
