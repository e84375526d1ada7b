/*
 * Draws the other canvas's image as this canvas sees it through a general mapping. Warp maps a
 * coarse grid of nodes exactly and blends between them, then reads the source with Bilinear.
 * WarpedImage keeps the three newest results per thread and returns a stored one when every input
 * matches.
 */
#include "render/WarpedImage.h"

#include "framework/VectorState.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace render {

namespace {

constexpr int GridStep = 4;  // device pixels between places mapped exactly

// One stored result, with every input that must match for it to be reused.
struct Kept {
    qint64 image;
    QRectF at;
    geometry::SharedMapping mapping;
    int side, canvasSize;
    double ratio;
    QImage warped;
};

// The premultiplied colour of `source` at (x, y) (pixel centres at half integers), blended from
// its four nearest pixels; transparent beyond it.
QRgb Bilinear(const QImage& source, double x, double y) {
    // Moves to pixel-centre coordinates, so x = 0.5 is exactly the centre of pixel 0.
    const double fx = x - 0.5, fy = y - 0.5;
    const int w = source.width(), h = source.height();
    // Checked before any cast: near a projective horizon the places run to any size.
    if (!(fx >= -1 && fy >= -1 && fx < w && fy < h)) return 0;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    // These are the fractional weights toward the right and lower neighbours.
    const double ax = fx - x0, ay = fy - y0;
    double sum[4] = {0, 0, 0, 0};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int px = x0 + i, py = y0 + j;
            // Missing neighbours add nothing and the weights are not renormalized, so edges fade.
            // For example, x = 0.25 gives x0 = -1 and ax = 0.75, so the result is 75 % of pixel 0
            // and 25 % transparent.
            if (px < 0 || py < 0 || px >= w || py >= h) continue;
            const double weight = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
            const QRgb p = reinterpret_cast<const QRgb*>(source.constScanLine(py))[px];
            sum[0] += weight * qAlpha(p), sum[1] += weight * qRed(p), sum[2] += weight * qGreen(p),
                sum[3] += weight * qBlue(p);
        }
    // Rounds to the nearest level and clamps to 0..255.
    auto level = [](double v) { return std::clamp(static_cast<int>(v + 0.5), 0, 255); };
    return qRgba(level(sum[1]), level(sum[2]), level(sum[3]), level(sum[0]));
}

QImage Warp(const QImage& image, const QRectF& at, const geometry::Mapping& mapping, int side, int canvasSize,
            double ratio) {
    // The size in device pixels is at least 1; for example, a 500-pixel canvas at ratio 1.5 gives
    // 750.
    const int size = std::max(1, static_cast<int>(std::lround(canvasSize * ratio)));
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    // Pixels that no node reaches keep this transparent fill.
    out.fill(Qt::transparent);
    out.setDevicePixelRatio(ratio);
    if (image.isNull() || at.width() <= 0 || at.height() <= 0) return out;
    // Bilinear blends the channels as they are, which is only correct when they are premultiplied.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Image pixels per other-canvas pixel.
    const double perX = source.width() / at.width(), perY = source.height() / at.height();
    // The places of the grid's nodes in the source image's pixels (NaN: the transform does not
    // reach there).
    const int nodes = (size + GridStep - 1) / GridStep + 1;
    framework::ClearUpperVectorState();  // see MapAfterPainting
    // For size 750, nodes = (750 + 3) / 4 + 1 = 189, so the last node at 752 lies beyond the last
    // pixel.
    std::vector<double> gx(std::size_t(nodes) * nodes), gy(gx.size());
    for (int j = 0; j < nodes; ++j)
        for (int i = 0; i < nodes; ++i) {
            // The node's place as a fraction of this picture; map rewrites x and y in place as
            // fractions of the other canvas.
            double x = double(i * GridStep) / size, y = double(j * GridStep) / size;
            const bool reached = mapping.map(x, y, side) && std::isfinite(x) && std::isfinite(y);
            // The mapped fraction becomes other-canvas pixels, is offset by the image's corner and
            // is scaled to source pixels.
            gx[std::size_t(j) * nodes + i] = reached ? (x * canvasSize - at.x()) * perX : NAN;
            gy[std::size_t(j) * nodes + i] = reached ? (y * canvasSize - at.y()) * perY : NAN;
        }
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const double cy = y + 0.5;
        // Clamping to nodes - 2 keeps j + 1 a valid node row for the last cell.
        const int j = std::min(static_cast<int>(cy) / GridStep, nodes - 2);
        const double ty = (cy - j * GridStep) / GridStep;
        for (int x = 0; x < size; ++x) {
            const double cx = x + 0.5;
            const int i = std::min(static_cast<int>(cx) / GridStep, nodes - 2);
            const double tx = (cx - i * GridStep) / GridStep;
            const std::size_t n00 = std::size_t(j) * nodes + i, n10 = n00 + 1, n01 = n00 + nodes, n11 = n01 + 1;
            // This is a bilinear blend of the cell's four node places. One NaN node makes the sum
            // NaN, so the pixel is left transparent.
            const double sx = (gx[n00] * (1 - tx) + gx[n10] * tx) * (1 - ty) + (gx[n01] * (1 - tx) + gx[n11] * tx) * ty;
            const double sy = (gy[n00] * (1 - tx) + gy[n10] * tx) * (1 - ty) + (gy[n01] * (1 - tx) + gy[n11] * tx) * ty;
            if (std::isfinite(sx) && std::isfinite(sy)) row[x] = Bilinear(source, sx, sy);
        }
    }
    return out;
}

}  // namespace

QImage WarpedImage(const QImage& image, const QRectF& at, const geometry::SharedMapping& mapping, int side,
                   int canvasSize, double ratio) {
    // Kept per thread, as the mapping's own cache is: each canvas's picture, and one more.
    thread_local std::deque<Kept> kept;
    // The search is linear over at most three entries; the mapping is compared with sameAs, not by
    // pointer.
    for (const Kept& k : kept)
        if (k.image == image.cacheKey() && k.at == at && k.side == side && k.canvasSize == canvasSize &&
            k.ratio == ratio && k.mapping->sameAs(*mapping))
            return k.warped;
    QImage warped = Warp(image, at, *mapping, side, canvasSize, ratio);
    // The newest entry goes to the front and the oldest drops off once more than three are stored.
    kept.push_front({image.cacheKey(), at, mapping, side, canvasSize, ratio, warped});
    if (kept.size() > 3) kept.pop_back();
    return warped;
}

}  // namespace render
