#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <span>

class QIODevice;

namespace render {

// An uncompressed BMP (1, 4, 8, 16, 24 or 32 bits, with or without bit masks) read row by row
// straight into a copy of `size` (32 bits with alpha, which only a bit mask for it makes less than
// opaque): each of its pixels shows the nearest pixel of the bitmap, and only the rows it shows
// are read from `file` (its headers from `data`, the file's bytes). For
// bitmaps too large to hold whole. Null, with `error`, for a bitmap this cannot read (run-length
// and embedded kinds are left to Qt's reader).
QImage DecodeBmpReduced(std::span<const uchar> data, QIODevice& file, QSize size, QString& error);

}  // namespace render
