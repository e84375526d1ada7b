/*
 * Decodes the first image of a GIF straight into a copy of the requested size, so the whole screen
 * is never held. The header and colour tables are read, and extension blocks are walked for a
 * transparent index. At the first image descriptor, GifLzw's callback places each pixel through
 * row and column tables from CopyPixelShowing, with interlaced rows put back in display order.
 */
#include "render/GifReduced.h"

#include <algorithm>
#include <vector>

#include "render/GifLzw.h"
#include "render/ReducedCopy.h"

namespace render {

namespace {

// Two bytes, low first: 0x10 then 0x27 give 10000.
int LittleEndian16(std::span<const uchar> d, std::size_t at) { return d[at] | d[at + 1] << 8; }

// The row of an interlaced image that its r-th stored row is: every 8th from 0, every 8th from
// 4, every 4th from 2, every 2nd from 1.
int InterlacedRow(int r, int height) {
    // These are the row counts of the four passes. For height 10 they are 2, 1, 2 and 5 (rows 0
    // and 8; row 4; rows 2 and 6; then the odd rows), so stored row 3 lands on row 2.
    const int first = (height + 7) / 8, second = (height + 3) / 8, third = (height + 1) / 4;
    if (r < first) return 8 * r;
    r -= first;
    if (r < second) return 8 * r + 4;
    r -= second;
    if (r < third) return 4 * r + 2;
    return 2 * (r - third) + 1;
}

std::vector<QRgb> Palette(std::span<const uchar> d, std::size_t at, int flags) {
    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    // Bits 0 to 2 give the table's size, 2 << n entries, from 2 up to 256; entries past the end of
    // the data stay black.
    const int count = 2 << (flags & 7);
    for (int i = 0; i < count && at + 3 * i + 2 < d.size(); ++i)
        palette[i] = qRgb(d[at + 3 * i], d[at + 3 * i + 1], d[at + 3 * i + 2]);
    return palette;
}

}  // namespace

QImage DecodeGifReduced(std::span<const uchar> d, QSize size, QString& error) {
    error = QStringLiteral("the file holds no image");
    if (d.size() < 13 || size.isEmpty()) return {};
    int screenWidth = LittleEndian16(d, 6), screenHeight = LittleEndian16(d, 8);
    std::size_t at = 13;
    std::vector<QRgb> palette;
    if (d[10] & 0x80) {
        palette = Palette(d, at, d[10]);
        // Skips 3 bytes per entry: 768 bytes at n = 7.
        at += 3u << ((d[10] & 7) + 1);
    }
    int transparent = -1;
    while (at < d.size()) {
        const uchar block = d[at++];
        if (block == 0x21 && at < d.size()) {  // an extension: the graphic control one says what is transparent
            const uchar label = d[at++];
            // Transparency comes from a graphic control block with its transparency bit set, and
            // the last such block before the image wins. Each extension's length-prefixed
            // sub-blocks are then skipped up to the zero one.
            if (label == 0xF9 && at + 5 <= d.size() && d[at] >= 4 && (d[at + 1] & 1)) transparent = d[at + 4];
            while (at < d.size() && d[at] != 0) at += d[at] + 1u;
            ++at;
            continue;
        }
        // Anything but an image descriptor, the trailer included, ends the search with no image.
        if (block != 0x2C || at + 9 > d.size()) return {};
        const int left = LittleEndian16(d, at), top = LittleEndian16(d, at + 2);
        const int width = LittleEndian16(d, at + 4), height = LittleEndian16(d, at + 6);
        const uchar flags = d[at + 8];
        at += 9;
        // An image reaching past the screen widens it, as readers draw it.
        screenWidth = std::max(screenWidth, left + width);
        screenHeight = std::max(screenHeight, top + height);
        if (screenWidth <= 0 || screenHeight <= 0) return {};
        if (flags & 0x80) {
            palette = Palette(d, at, flags);
            at += 3u << ((flags & 7) + 1);
        }
        if (palette.empty()) palette = Palette(d, 0, 0);  // no colour table: black
        QImage copy(size, QImage::Format_RGB32);
        if (copy.isNull()) {
            error = QStringLiteral("not enough memory");
            return {};
        }
        copy.fill(Qt::white);
        if (width == 0 || height == 0) return copy;
        // Pixels arrive in the image's order: which copy pixel, if any, shows each.
        const std::vector<int> rows = CopyPixelShowing(screenHeight, size.height());
        const std::vector<int> columns = CopyPixelShowing(screenWidth, size.width());
        const bool interlaced = flags & 0x40;
        GifLzw data(d, at);
        // The count is 64 bits because 65535 × 65535 overflows an int.
        const qint64 pixels = qint64{width} * height;
        const qint64 decoded = data.decode(pixels, [&](std::int64_t i, uchar index) {
            // Width 100 and i = 250 give x = left + 50 and stored row 2.
            const int x = left + static_cast<int>(i % width), r = static_cast<int>(i / width);
            const int y = top + (interlaced ? InterlacedRow(r, height) : r);
            if (x >= screenWidth || y >= screenHeight || index == transparent) return;
            const int row = rows[y], column = columns[x];
            if (row >= 0 && column >= 0) reinterpret_cast<QRgb*>(copy.scanLine(row))[column] = palette[index];
        });
        // Fewer pixels than declared means the data ran out, so the partly filled copy is dropped.
        if (decoded < pixels) {
            error = QStringLiteral("its compressed data stops before the image's last row");
            return {};
        }
        return copy;
    }
    return {};
}

}  // namespace render
