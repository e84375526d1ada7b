#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace render {

// Classic Mac PICT pictures, version 1 and 2: bitmaps and pixmaps of 1, 2, 4 and 8 bits with
// their colour tables (BitsRect, PackBitsRect and their region forms), direct pixels of 16 and
// 32 bits (DirectBitsRect, pack types 1 to 4), and JPEG data wrapped in QuickTime opcodes. Every
// other opcode is skipped by its length. The picture is drawn on white at the size of its frame.

// Whether the data starts like a PICT picture, with or without the 512-byte file header.
bool LooksLikePict(const QByteArray& data);

// The picture's frame size as its header gives it; invalid when it is no PICT.
QSize PictFrameSize(const QByteArray& data);

struct PictResult {
    QImage image;  // 32 bits per pixel; null when the picture could not be read
    QSize size;    // the picture's own size (its frame)
    QString error;
};

// Decodes a PICT file. Every length and count is checked against the data; a picture whose
// frame needs more than maxImageBytes decoded is refused. With a `reduced` size, the picture is
// decoded straight into a copy of that size (each pixel the nearest of the picture's; never
// larger than the frame), so that memory stays bounded whatever the frame.
PictResult DecodePict(const QByteArray& data, qint64 maxImageBytes, QSize reduced = {});

}  // namespace render
