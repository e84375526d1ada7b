#pragma once
#include <memory>

#include "fullres/OriginalPixels.h"
#include "geometry/Orientation.h"
#include <QImage>
#include <QSize>
#include <QString>

namespace render {

// The largest image that opens: 1 GiB of decoded 32-bit pixels (16000 x 16000 and more).
inline constexpr qint64 MaxDecodedBytes = qint64{1} << 30;
// JPEG, PNG and TIFF files larger than that are read in pieces, reduced as they are read, up to
// this many pixels on an edge (a 65535 x 65535 scan and more).
inline constexpr qint64 MaxEdgeInPieces = 1 << 17;
// The longest edge of the pixels kept of an image: the largest canvas shows no more.
inline constexpr int MaxKeptEdge = 1024;
// The longest edge kept on a screen with `ratio` device pixels to a canvas pixel: the largest
// canvas shows MaxKeptEdge canvas pixels, that many times as many device pixels.
int KeptEdgeFor(double ratio);
// The screen's ratio, set once at start-up (1 until then).
void SetKeptImageRatio(double ratio);

struct LoadedImage {
    // The kept pixels: 32 bits, opaque, the image reduced so that its longer edge is at most
    // MaxKeptEdge (at least one pixel each way); null when the file could not be opened.
    QImage image;
    QSize size;     // the image's own width and height, upright as shown
    QString error;  // why it could not be opened, for the user
};

// Opens an image file: GIF, JPEG, PNG, TIFF and BMP through Qt's readers (decoded at the kept
// size where the reader can), and PICT, which no Qt reader claims, through our own decoder.
// Only regular files are opened. Files that are unreadable, not images, corrupt, cut short or
// larger than MaxDecodedBytes are refused with a reason.
LoadedImage LoadImageFile(const QString& path);
// How the file's stored pixel grid is turned to show it upright (a camera's orientation tag), as
// the loader shows it; upright for a file without one.
geometry::Orientation CameraOrientation(const QString& path);
// A file's original pixels as shown (its turns and mirror applied), for the magnifier and the
// snap: a PICT through our decoder, the rest through libvips; null when it cannot be read.
std::shared_ptr<fullres::OriginalPixels> OpenOriginalPixels(const QString& path, const geometry::Orientation& orientation);

// A PICT file (by its name or its contents), which only our own decoder reads.
bool IsPictFile(const QString& path);
// A PICT file's pixels at full size; null with `error` when it cannot be read.
QImage DecodePictFile(const QString& path, QString& error);

// Raises Qt's decoding limit to MaxDecodedBytes; called once at start-up.
void AllowLargeImages();

}  // namespace render
