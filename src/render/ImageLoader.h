#pragma once
#include <QImage>
#include <QString>

namespace render {

// The largest image that opens: 1 GiB of decoded 32-bit pixels (16000 x 16000 and more).
inline constexpr qint64 MaxDecodedBytes = qint64{1} << 30;

struct LoadedImage {
    QImage image;  // 32 bits per pixel, opaque; null when the file could not be opened
    QString error;  // why, for the user
};

// Opens an image file: GIF, JPEG, PNG, TIFF and BMP through Qt's readers, PICT through our own
// decoder (recognised by its extension or its header). Files that are unreadable, not images,
// corrupt, truncated or larger than MaxDecodedBytes are refused with a reason.
LoadedImage LoadImageFile(const QString& path);

// Raises Qt's decoding limit to MaxDecodedBytes; called once at start-up.
void AllowLargeImages();

}  // namespace render
