/*
 * Turns or mirrors an image by whole quarter turns into a new 32-bit RGB copy. Reoriented checks
 * the code, converts the source to RGB32 and allocates a target whose width and height swap for
 * quarter turns. Quarter turns copy pixels through the tiled Transpose, with a lambda giving each
 * source pixel's target place. The vertical mirror copies whole rows, and the horizontal mirror
 * and half turn copy reversed rows. Oriented chains these calls, mirroring first and then turning,
 * and stops at the first null result.
 */
#include "render/Rotation.h"

#include <algorithm>
#include <cstring>

namespace render {
namespace {

// Quarter turns go through square tiles so that reads and writes both stay in cache.
constexpr int Tile = 64;

template <class TargetOf>
void Transpose(const QImage& source, QImage& target, TargetOf targetOf) {
    const int w = source.width(), h = source.height();
    // Pixels per target row, which can be more than the target's width when rows are padded.
    const qsizetype targetStride = target.bytesPerLine() / 4;
    auto* out = reinterpret_cast<QRgb*>(target.bits());
    for (int y0 = 0; y0 < h; y0 += Tile) {
        const int y1 = std::min(h, y0 + Tile);
        for (int x0 = 0; x0 < w; x0 += Tile) {
            const int x1 = std::min(w, x0 + Tile);
            for (int y = y0; y < y1; ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                for (int x = x0; x < x1; ++x) {
                    const auto [tx, ty] = targetOf(x, y);
                    out[ty * targetStride + tx] = in[x];
                }
            }
        }
    }
}

}  // namespace

bool IsOrientationCode(int code) {
    // Only these five codes are accepted; any other value, such as 0 or 45, gives a null image in
    // Reoriented.
    return code == RotateRight90 || code == RotateLeft90 || code == Rotate180 ||
           code == MirrorHorizontal || code == MirrorVertical;
}

QImage Reoriented(const QImage& image, int code) {
    if (!IsOrientationCode(code)) return {};
    // The copy is RGB32 whatever format came in, so the loops below can treat each pixel as one
    // QRgb.
    const QImage source = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    const int w = source.width(), h = source.height();
    const bool quarter = code == RotateRight90 || code == RotateLeft90;
    // A null or empty source gives a 0 x 0 target, which is null, so that case also returns a null
    // image.
    QImage target(quarter ? h : w, quarter ? w : h, QImage::Format_RGB32);
    if (target.isNull()) return {};

    switch (code) {
        case RotateRight90:
            Transpose(source, target, [h](qsizetype x, qsizetype y) { return std::pair{h - 1 - y, x}; });
            break;
        case RotateLeft90:
            Transpose(source, target, [w](qsizetype x, qsizetype y) { return std::pair{y, w - 1 - x}; });
            break;
        case MirrorVertical:
            for (int y = 0; y < h; ++y)
                std::memcpy(target.scanLine(h - 1 - y), source.constScanLine(y), static_cast<std::size_t>(w) * 4);
            break;
        default:  // MirrorHorizontal, Rotate180: rows reversed, and for 180 also their order
            for (int y = 0; y < h; ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                auto* out = reinterpret_cast<QRgb*>(target.scanLine(code == Rotate180 ? h - 1 - y : y));
                // For example, with w = 4, pixel 0 of a row lands at 3; under 180 the row also
                // moves from y to h - 1 - y.
                std::reverse_copy(in, in + w, out);
            }
    }
    return target;
}

QImage Oriented(QImage image, const geometry::Orientation& orientation) {
    // Mirroring before turning matters: mirroring then turning right gives a different image from
    // turning right then mirroring.
    if (orientation.mirrored) image = Reoriented(image, MirrorHorizontal);
    // quarterTurns indexes this table: 1 is a quarter turn right, 2 a half turn and 3 a quarter
    // turn left.
    static const int turns[4] = {0, RotateRight90, Rotate180, RotateLeft90};
    if (orientation.quarterTurns != 0 && !image.isNull()) image = Reoriented(image, turns[orientation.quarterTurns]);
    return image;
}

}  // namespace render
