/*
 * Decodes a BMP straight into a smaller ARGB copy without ever holding the whole bitmap. Headers,
 * bit masks and the colour table are parsed from the in-memory bytes. Then, for each output row,
 * only the one source row it samples is read from the device, by seeking. ImagePixelsShown picks
 * the source row and column each output pixel shows. Channel turns a bit mask into an eight-bit
 * value, so 16- and 32-bit pixels share one path. Any failure returns a null image, with error
 * naming the reason.
 */
#include "render/BmpReduced.h"

#include <QIODevice>

#include "render/ReducedCopy.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace render {

namespace {

// Little-endian reads: the caller must keep at+1 (for Le32, at+3) inside the span.
std::uint32_t Le16(std::span<const uchar> d, std::size_t at) { return d[at] | std::uint32_t{d[at + 1]} << 8; }
std::uint32_t Le32(std::span<const uchar> d, std::size_t at) { return Le16(d, at) | Le16(d, at + 2) << 16; }

// One channel of a pixel through its bit mask, scaled to eight bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0, bits = 0;
    // shift is the position of the mask's lowest set bit and bits its width; for example, 0x03E0
    // gives shift 5 and bits 5.
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
    }
    int of(std::uint32_t pixel) const {
        // A channel without a mask reads as full intensity.
        if (!mask) return 255;
        const std::uint32_t v = (pixel & mask) >> shift;
        const std::uint32_t top = (std::uint64_t{1} << bits) - 1;
        // Scales to 0..255 with rounding: a 5-bit value of 31 gives (31*255+15)/31 = 255, and 16
        // gives (4080+15)/31 = 132.
        return static_cast<int>((v * 255 + top / 2) / top);
    }
};

}  // namespace

QImage DecodeBmpReduced(std::span<const uchar> d, QIODevice& file, QSize size, QString& error) {
    // Set up front so every early header rejection returns with this message; later checks
    // overwrite it.
    error = QStringLiteral("the bitmap's header is not one this reads");
    if (d.size() < 26 || d[0] != 'B' || d[1] != 'M' || size.isEmpty()) return {};
    const std::uint32_t offset = Le32(d, 10), headerSize = Le32(d, 14);
    // A 12-byte header is the old core form, whose width, height and bit count are 16-bit fields
    // at other offsets.
    const bool core = headerSize == 12;
    if (!core && (headerSize < 40 || d.size() < 14 + std::size_t{headerSize})) return {};
    // Signed from version 3 on: a negative height stores the rows from the top.
    const qint64 width = core ? qint64{Le16(d, 18)} : qint64{static_cast<std::int32_t>(Le32(d, 18))};
    const qint64 signedHeight = core ? qint64{Le16(d, 20)} : qint64{static_cast<std::int32_t>(Le32(d, 22))};
    const int bitCount = static_cast<int>(core ? Le16(d, 24) : Le16(d, 28));
    const std::uint32_t compression = core ? 0 : Le32(d, 30);
    const qint64 height = std::llabs(signedHeight);
    const bool bottomUp = signedHeight > 0;
    // Caps each side at 1,048,576 pixels, keeping the stride and offset arithmetic well inside 64
    // bits.
    if (width <= 0 || height <= 0 || width > 1 << 20 || height > 1 << 20) return {};
    if (compression != 0 && compression != 3 && compression != 6) {
        error = QStringLiteral("a compressed bitmap this large is not read in pieces");
        return {};
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        error = QStringLiteral("unsupported bits per pixel");
        return {};
    }

    // Bit masks: in the header from version 2 on, else right after it.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t tableAt = 14 + std::size_t{headerSize};
    if (compression == 3 || compression == 6) {
        // Masks sit inside the header at byte 54 when it is 52 bytes or longer; otherwise they
        // follow the header, and the colour table moves past them.
        const std::size_t at = headerSize >= 52 ? 54 : tableAt;
        const int count = compression == 6 || headerSize >= 56 ? 4 : 3;
        if (at + 4 * count > d.size()) return {};
        for (int k = 0; k < count; ++k) masks[k] = Le32(d, at + 4 * k);
        if (headerSize < 52) tableAt += 4 * static_cast<std::size_t>(count);
    } else if (bitCount == 16) {
        // Defaults when no masks are given: 16 bits as 5-5-5, and 32 bits as 8-8-8 with no alpha.
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bitCount == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

    // The colour table of indexed bitmaps.
    std::vector<QRgb> palette;
    if (bitCount <= 8) {
        const std::size_t entry = core ? 3 : 4;
        std::size_t count = core ? 0 : Le32(d, 46);
        // A count of zero or above 256 means the full table for the depth, for example 16 entries
        // at 4 bits.
        if (count == 0 || count > 256) count = std::size_t{1} << bitCount;
        // Filled out to 256 black entries, so any index a pixel holds stays in range, even past a
        // short or truncated table.
        palette.assign(256, qRgb(0, 0, 0));
        for (std::size_t i = 0; i < count && tableAt + entry * i + 2 < d.size(); ++i) {
            const std::size_t at = tableAt + entry * i;
            // Table entries are stored blue, green, red.
            palette[i] = qRgb(d[at + 2], d[at + 1], d[at]);
        }
    }

    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits is 240 bits, which rounds up to
    // 256 bits, or 32 bytes.
    const std::size_t stride = static_cast<std::size_t>((width * bitCount + 31) / 32) * 4;
    // Computed in doubles so the check that every row lies inside the file cannot overflow.
    if (offset > d.size() || double(offset) + double(stride) * double(height) > double(d.size())) {
        error = QStringLiteral("the file was cut short");
        return {};
    }
    QImage copy(size, QImage::Format_ARGB32);
    if (copy.isNull()) {
        error = QStringLiteral("not enough memory");
        return {};
    }
    const std::vector<int> rows = ImagePixelsShown(static_cast<int>(height), size.height());
    const std::vector<int> columns = ImagePixelsShown(static_cast<int>(width), size.width());
    // Read, not touched in place: a mapped file's neighbouring pages would come in with each row.
    std::vector<uchar> row(stride);
    const uchar* line = row.data();
    for (int r = 0; r < size.height(); ++r) {
        // A bottom-up bitmap stores its last row first, so output row r reads file row
        // height-1-rows[r].
        const qint64 y = bottomUp ? height - 1 - rows[r] : rows[r];
        if (!file.seek(offset + qint64(stride) * y) ||
            file.read(reinterpret_cast<char*>(row.data()), qint64(stride)) != qint64(stride)) {
            error = file.errorString();
            return {};
        }
        auto* out = reinterpret_cast<QRgb*>(copy.scanLine(r));
        for (int c = 0; c < size.width(); ++c) {
            const std::size_t x = static_cast<std::size_t>(columns[c]);
            switch (bitCount) {
            case 1: out[c] = palette[(line[x / 8] >> (7 - x % 8)) & 1]; break;
            // In 4-bit rows, even columns sit in the high nibble.
            case 4: out[c] = palette[(line[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
            case 8: out[c] = palette[line[x]]; break;
            case 24: out[c] = qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]); break;
            default: {
                const std::uint32_t pixel = bitCount == 16 ? Le16({line, stride}, 2 * x) : Le32({line, stride}, 4 * x);
                out[c] = qRgba(red.of(pixel), green.of(pixel), blue.of(pixel), alpha.mask ? alpha.of(pixel) : 255);
            }
            }
        }
    }
    return copy;
}

}  // namespace render
