#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <span>

namespace render {

// The first image of a GIF whose screen is too large to hold whole (a few dozen bytes can
// declare 16000 x 16000), decoded pixel by pixel straight into a copy of `size`: each of its
// pixels shows the nearest screen pixel; the screen outside the image, and transparent pixels,
// are white. Null, with `error`, when the file cannot be decoded.
QImage DecodeGifReduced(std::span<const uchar> data, QSize size, QString& error);

}  // namespace render
