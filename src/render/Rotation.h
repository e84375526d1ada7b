#pragma once
#include "geometry/Orientation.h"
#include <QImage>

namespace render {

// Orientation codes of the Image menu.
inline constexpr int RotateRight90 = 90;
inline constexpr int RotateLeft90 = 270;
inline constexpr int Rotate180 = 180;
inline constexpr int MirrorHorizontal = 1;  // left and right swap
inline constexpr int MirrorVertical = 2;    // top and bottom swap

bool IsOrientationCode(int code);

// A rotated or mirrored copy of a 32-bit image: source pixel (x, y) of a W x H image lands at
//   90: (H-1-y, x)   270: (y, W-1-x)   180: (W-1-x, H-1-y)   1: (W-1-x, y)   2: (x, H-1-y).
// Returns a null image when the code is not one of these or the copy cannot be allocated.
QImage Reoriented(const QImage& source, int code);
// The image mirrored and turned as `orientation` says (null when there is no memory for it).
QImage Oriented(QImage image, const geometry::Orientation& orientation);

}  // namespace render
