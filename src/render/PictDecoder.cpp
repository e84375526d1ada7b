/*
 * Decodes a classic PICT picture into a white 32-bit canvas, either at the frame's size or at a
 * smaller size. Decode finds the header at byte 512 or byte 0, reads the frame, and then walks the
 * opcodes until the end opcode. Bits opcodes go through ReadBitsOpcode, which runs SampleOf, then
 * ReadPixels, then PlaceSampled. The QuickTime opcode is decoded as JPEG and drawn by Place, and
 * every other opcode is read past by its length. Placement ties each canvas pixel to a source
 * pixel using the nearest-pixel rule of ReducedCopy.h. Errors are thrown as PictError, and only
 * the public functions at the end catch them.
 */
#include "render/PictDecoder.h"

#include "render/PictStream.h"
#include "render/ReducedCopy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace render {
namespace {

using pict::ByteReader;
using pict::Fail;
using pict::PictError;
using pict::ReadPackedRow;
using pict::ReadRect;
using pict::Rect;
using pict::UnpackBits;

enum class Version { One, Two };

// Where the opcodes start and which version they are, for a picture beginning at `offset`.
bool ProbeAt(const QByteArray& data, qsizetype offset, Version* version) {
    // Twelve bytes are enough for the version 1 test; the version 2 test checks for fourteen bytes
    // itself.
    if (data.size() < offset + 12) return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + offset;
    // The coordinates are signed big-endian 16-bit values.
    const int top = static_cast<std::int16_t>(p[2] << 8 | p[3]);
    const int left = static_cast<std::int16_t>(p[4] << 8 | p[5]);
    const int bottom = static_cast<std::int16_t>(p[6] << 8 | p[7]);
    const int right = static_cast<std::int16_t>(p[8] << 8 | p[9]);
    if (bottom <= top || right <= left) return false;
    if (p[10] == 0x11 && p[11] == 0x01) {
        *version = Version::One;
        return true;
    }
    if (data.size() >= offset + 14 && p[10] == 0x00 && p[11] == 0x11 && p[12] == 0x02 &&
        p[13] == 0xFF) {
        *version = Version::Two;
        return true;
    }
    return false;
}

// For a bitmap (isPixMap false), only rowBytes and bounds are read, so pixelSize and cmpCount keep
// their one-bit, one-component defaults.
struct PixMapHeader {
    bool isPixMap = false;
    int rowBytes = 0;
    Rect bounds;
    int packType = 0;
    int pixelSize = 1;
    int cmpCount = 1;
};

PixMapHeader ReadPixMapHeader(ByteReader& in, bool forcePixMap) {
    PixMapHeader h;
    const std::uint16_t rowBytesField = in.u16();
    // Direct-pixel opcodes always carry a pixmap, so the flag bit is not consulted for them.
    h.isPixMap = forcePixMap || (rowBytesField & 0x8000) != 0;
    // The two top bits are flags and are not part of the row length.
    h.rowBytes = rowBytesField & 0x3FFF;
    h.bounds = ReadRect(in);
    if (h.isPixMap) {
        in.u16();  // pmVersion
        h.packType = in.u16();
        in.skip(4 + 4 + 4);  // packSize, hRes, vRes
        in.u16();            // pixelType
        h.pixelSize = in.u16();
        h.cmpCount = in.u16();
        in.u16();               // cmpSize
        in.skip(4 + 4 + 4);     // planeBytes, pmTable, pmReserved
    }
    return h;
}

using ColorTable = std::array<QRgb, 256>;

// Each entry is four words: an index and then red, green and blue, of which only the high byte is
// kept. When flag bit 15 is set, entries are placed by their position and the stored index is
// ignored. Indices outside 0..255 are dropped, and slots that no entry sets stay black.
ColorTable ReadColorTable(ByteReader& in) {
    ColorTable table;
    table.fill(qRgb(0, 0, 0));
    in.u32();  // ctSeed
    const std::uint16_t flags = in.u16();
    // The count is stored minus one, so a stored 255 means 256 entries, and need then checks for
    // 2048 bytes before the loop reads them.
    const int count = in.u16() + 1;
    in.need(static_cast<std::size_t>(count) * 8);
    for (int i = 0; i < count; ++i) {
        const int value = in.u16();
        const int r = in.u16() >> 8, g = in.u16() >> 8, b = in.u16() >> 8;
        const int index = (flags & 0x8000) ? i : value;
        if (index >= 0 && index < 256) table[index] = qRgb(r, g, b);
    }
    return table;
}

// How a source rectangle is drawn into a destination rectangle of the picture: canvas pixel
// (x, y) shows source pixel (sourceX(x), sourceY(y)), the nearest one when the sizes differ. The
// canvas is the frame, or a reduced copy of it: its pixel x then shows the frame pixel nearest
// its centre, frameX(x).
struct Placement {
    // All three rectangles are in picture coordinates; src is in the element's own coordinates,
    // which are also those of its bounds.
    Rect frame, src, dst;
    int canvasWidth = 0, canvasHeight = 0;  // 0: the frame's own size

    bool empty() const { return src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0; }
    int width() const { return canvasWidth > 0 ? canvasWidth : frame.width(); }
    int height() const { return canvasHeight > 0 ? canvasHeight : frame.height(); }
    qint64 frameX(int x) const { return NearestImagePixel(x, width(), frame.width()); }
    qint64 frameY(int y) const { return NearestImagePixel(y, height(), frame.height()); }
    // The canvas pixels covered: [x0, x1) x [y0, y1).
    int x0() const { return int(FirstCopyPixelFrom(std::max(0, dst.left - frame.left), width(), frame.width())); }
    int x1() const { return int(FirstCopyPixelFrom(std::min(frame.width(), dst.right - frame.left), width(), frame.width())); }
    int y0() const { return int(FirstCopyPixelFrom(std::max(0, dst.top - frame.top), height(), frame.height())); }
    int y1() const { return int(FirstCopyPixelFrom(std::min(frame.height(), dst.bottom - frame.top), height(), frame.height())); }
    // Example: frame 0..100 on a 50-pixel canvas, src width 200, dst 0..100. Canvas x=10 gives
    // frameX=(21·100)/100=21, and sourceX=src.left+21·200/100=src.left+42. The 64-bit arithmetic
    // keeps the product of two 16-bit spans from overflowing.
    qint64 sourceX(int x) const { return src.left + (frameX(x) + frame.left - dst.left) * src.width() / dst.width(); }
    qint64 sourceY(int y) const { return src.top + (frameY(y) + frame.top - dst.top) * src.height() / dst.height(); }
};

// The pixels of an element that the picture shows: at most one per picture pixel, however large
// the element says it is. Element row y is kept as row rowSlot[y] of the kept pixels (-1: not
// kept); element column x as column columnSlot[x]; `columns` lists the kept columns in order.
struct Sampling {
    std::vector<int> rowSlot, columnSlot, columns;
    int rows = 0;
};

// Rows get their slots in the order the canvas first reaches them. Since sourceY never decreases
// as y grows, the slots rise with the element row. Columns are first marked and then numbered left
// to right, so `columns` is sorted and a column used by several canvas pixels is stored once.
Sampling SampleOf(const Placement& p, const Rect& bounds) {
    Sampling s;
    // Both tables are sized to the element's bounds even when nothing is kept, so they can always
    // be indexed by element row and column.
    s.rowSlot.assign(static_cast<std::size_t>(std::max(0, bounds.height())), -1);
    s.columnSlot.assign(static_cast<std::size_t>(std::max(0, bounds.width())), -1);
    if (p.empty()) return s;
    for (int y = p.y0(); y < p.y1(); ++y) {
        const qint64 sy = p.sourceY(y) - bounds.top;
        if (sy >= 0 && sy < bounds.height() && s.rowSlot[sy] < 0) s.rowSlot[sy] = s.rows++;
    }
    constexpr int Marked = -2;
    for (int x = p.x0(); x < p.x1(); ++x) {
        const qint64 sx = p.sourceX(x) - bounds.left;
        if (sx >= 0 && sx < bounds.width()) s.columnSlot[sx] = Marked;
    }
    for (int x = 0; x < bounds.width(); ++x)
        if (s.columnSlot[x] == Marked) {
            s.columnSlot[x] = static_cast<int>(s.columns.size());
            s.columns.push_back(x);
        }
    return s;
}

// Decodes the pixels of a bits opcode that the sampling keeps into an image of the kept columns
// and rows. Every row is read to find the next, but only kept rows are unpacked and only kept
// pixels stored: an element far larger than the picture costs what its data and the picture
// cost, not what its declared size would.
QImage ReadPixels(ByteReader& in, const PixMapHeader& h, const ColorTable* table, bool direct,
                  const Sampling& keep) {
    const int width = h.bounds.width(), height = h.bounds.height();
    // An element with an empty bounds rectangle fails the whole decode rather than being skipped.
    if (width <= 0 || height <= 0) Fail(QStringLiteral("A picture element has no size."));

    const int pixelSize = h.isPixMap ? h.pixelSize : 1;
    int packType = h.packType;
    if (direct) {
        if (pixelSize != 16 && pixelSize != 32)
            Fail(QStringLiteral("Unsupported direct pixel size %1.").arg(pixelSize));
        // Pack type 0 means the default packing: 3 for 16-bit pixels and 4 for 32-bit pixels.
        if (packType == 0) packType = pixelSize == 16 ? 3 : 4;
        // This is the minimum row length: 2 bytes per 16-bit pixel, 3 for pack type 2 and 4
        // otherwise. Pack type 2 is exempt from the check because its rows are read as width·3
        // bytes whatever rowBytes says.
        const int minimum = pixelSize == 16 ? width * 2 : (packType == 2 ? width * 3 : width * 4);
        if (packType != 2 && h.rowBytes < minimum)
            Fail(QStringLiteral("A row of the picture is shorter than its pixels."));
        // Rows shorter than 8 bytes are never packed, so they are read as plain pixels.
        if (h.rowBytes < 8) packType = 1;
        if (pixelSize == 16 && packType != 1 && packType != 3)
            Fail(QStringLiteral("Unsupported packing %1 for 16-bit pixels.").arg(packType));
        // The only 32-bit packings accepted are 1, 2 and 4.
        if (pixelSize == 32 && (packType < 1 || packType > 4 || packType == 3))
            Fail(QStringLiteral("Unsupported packing %1 for 32-bit pixels.").arg(packType));
    } else {
        if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8)
            Fail(QStringLiteral("Unsupported pixel size %1.").arg(pixelSize));
        // Example: 100 pixels of 4 bits need at least 50 bytes per row.
        if (h.rowBytes * 8 < width * pixelSize)
            Fail(QStringLiteral("A row of the picture is shorter than its pixels."));
    }

    // Before allocating, check that the file can hold the rows at all.
    const bool planar = direct && pixelSize == 32 && packType == 4;
    const bool packed = h.rowBytes >= 8 && !(direct && packType == 1);
    std::size_t leastRowBytes = static_cast<std::size_t>(h.rowBytes);
    // This is the least each row can occupy in the file: width·3 bytes for pack type 2, or the 1-
    // or 2-byte count of a packed row. Example: 1000 packed rows with rowBytes 300 need at least
    // 2000 bytes left.
    if (direct && pixelSize == 32 && packType == 2) leastRowBytes = static_cast<std::size_t>(width) * 3;
    else if (packed) leastRowBytes = h.rowBytes > 250 ? 2 : 1;
    if (static_cast<std::size_t>(height) * std::max<std::size_t>(leastRowBytes, 1) > in.remaining())
        Fail(QStringLiteral("The file ends in the middle of the picture."));

    QImage image;
    // When nothing is kept, no image is allocated and the rows below are only read past.
    if (!keep.columns.empty() && keep.rows > 0) {
        image = QImage(static_cast<int>(keep.columns.size()), keep.rows, QImage::Format_RGB32);
        if (image.isNull()) Fail(QStringLiteral("Not enough memory for the picture."));
    }
    // A planar pixel has 3 or 4 planes, each width bytes long; with 4 planes the first one (alpha)
    // is passed over at the red-plane pointer below.
    const int planeCount = planar ? std::max(3, std::min(h.cmpCount, 4)) : 1;
    std::vector<uchar> row;
    const std::vector<int>& columns = keep.columns;
    // A pixmap's packed row that holds fewer bytes than its pixels (an empty row, or one with its
    // red plane alone) would show black or wrong colours: the picture is damaged. (A bitmap's
    // empty rows are white, its background, and some pictures rely on them.)
    const std::size_t pixelBytes = planar ? static_cast<std::size_t>(width) * planeCount
                                   : direct ? static_cast<std::size_t>(width) * 2
                                            : (static_cast<std::size_t>(width) * pixelSize + 7) / 8;

    for (int y = 0; y < height; ++y) {
        // An empty rowSlot comes from the Sampling{} that SkipPixPattern passes, and it keeps no
        // rows.
        const int slot = image.isNull() || keep.rowSlot.empty() ? -1 : keep.rowSlot[y];
        const bool kept = slot >= 0;
        // Pack type 2 stores each row as width·3 unpacked bytes of red, green and blue.
        if (direct && pixelSize == 32 && packType == 2) {
            const uchar* p = in.bytes(static_cast<std::size_t>(width) * 3);
            if (!kept) continue;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(slot));
            for (std::size_t j = 0; j < columns.size(); ++j) {
                const int x = columns[j];
                out[j] = qRgb(p[3 * x], p[3 * x + 1], p[3 * x + 2]);
            }
            continue;
        }
        if (packed) {
            std::size_t size = 0;
            // Every packed row is consumed, kept or not, because each row's length is known only
            // from its own count.
            const uchar* data = ReadPackedRow(in, h.rowBytes, &size);
            if (!kept) continue;
            // The buffer is allocated on the first kept row and reused. It is large enough for the
            // stored row, for 4 bytes per pixel and for every plane, and UnpackBits fills all of
            // it each time.
            if (row.empty()) row.resize(static_cast<std::size_t>(std::max({h.rowBytes, width * 4, width * planeCount})));
            // The 16-bit pixels are packed in runs of 2-byte words.
            const std::size_t unpacked = UnpackBits(data, size, row, direct && pixelSize == 16 ? 2 : 1);
            if (h.isPixMap && unpacked < pixelBytes)
                Fail(QStringLiteral("A packed row of the picture holds fewer pixels than the picture is wide."));
        } else if (!kept) {
            in.skip(static_cast<std::size_t>(h.rowBytes));
            continue;
        } else {
            if (row.empty()) row.resize(static_cast<std::size_t>(std::max({h.rowBytes, width * 4, width * planeCount})));
            const uchar* data = in.bytes(static_cast<std::size_t>(h.rowBytes));
            // The buffer is cleared so that bytes beyond rowBytes read as 0 and no bytes from the
            // previous row remain.
            std::fill(row.begin(), row.end(), 0);
            std::copy(data, data + h.rowBytes, row.begin());
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(slot));
        // This points at the red plane: with 4 planes it skips the first width bytes, and with 3
        // planes the offset is 0.
        const uchar* r = row.data() + static_cast<std::size_t>(planeCount - 3) * width;
        // A byte holds 8, 4, 2 or 1 pixels for sizes 1, 2, 4 and 8, and mask keeps the low
        // pixelSize bits.
        const int perByte = pixelSize < 8 ? 8 / pixelSize : 1;
        const int mask = (1 << std::min(pixelSize, 8)) - 1;
        for (std::size_t j = 0; j < columns.size(); ++j) {
            const int x = columns[j];
            if (planar) {
                out[j] = qRgb(r[x], r[width + x], r[2 * width + x]);
            } else if (direct && pixelSize == 32) {
                // A stored 32-bit pixel is four bytes, of which the first is passed over and the
                // last three are red, green and blue.
                out[j] = qRgb(row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
            } else if (direct) {
                const int v = row[2 * x] << 8 | row[2 * x + 1];
                // A 16-bit pixel holds 5 bits per channel under an unused top bit. Each channel is
                // widened to 8 bits by repeating its top bits, so 31 becomes 248|7=255 and 16
                // becomes 128|4=132.
                const int red = (v >> 10) & 31, green = (v >> 5) & 31, blue = v & 31;
                out[j] = qRgb(red << 3 | red >> 2, green << 3 | green >> 2, blue << 3 | blue >> 2);
            } else {
                const int byte = row[x / perByte];
                // Pixels are stored leftmost in the high bits. Example: 2-bit pixels at x=5 read
                // row[1] with shift 8−2·(1+1)=4.
                const int shift = 8 - pixelSize * (x % perByte + 1);
                const int index = (byte >> shift) & mask;
                if (table) {
                    out[j] = (*table)[index];
                } else {
                    out[j] = index ? qRgb(0, 0, 0) : qRgb(255, 255, 255);  // bitmap: 1 is black
                }
            }
        }
    }
    return image;
}

// Copies the kept pixels of an element into their places in the picture.
void PlaceSampled(QImage& canvas, const Placement& p, const QImage& kept, const Sampling& s, const Rect& bounds) {
    if (p.empty() || kept.isNull()) return;
    for (int y = p.y0(); y < p.y1(); ++y) {
        const qint64 sy = p.sourceY(y) - bounds.top;
        if (sy < 0 || sy >= bounds.height() || s.rowSlot[sy] < 0) continue;
        const auto* in = reinterpret_cast<const QRgb*>(kept.constScanLine(s.rowSlot[sy]));
        auto* out = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = p.x0(); x < p.x1(); ++x) {
            const qint64 sx = p.sourceX(x) - bounds.left;
            if (sx >= 0 && sx < bounds.width()) out[x] = in[s.columnSlot[sx]];
        }
    }
}

// Copies the source rectangle of a decoded image into its place in the picture, clipped to
// the picture. `origin` is the picture-coordinate position of the image's pixel (0, 0).
void Place(QImage& canvas, const Placement& p, const QImage& element, int originX, int originY) {
    if (p.empty() || element.isNull()) return;
    for (int y = p.y0(); y < p.y1(); ++y) {
        const qint64 sy = p.sourceY(y) - originY;
        if (sy < 0 || sy >= element.height()) continue;
        const auto* in = reinterpret_cast<const QRgb*>(element.constScanLine(static_cast<int>(sy)));
        auto* out = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = p.x0(); x < p.x1(); ++x) {
            const qint64 sx = p.sourceX(x) - originX;
            if (sx >= 0 && sx < element.width()) out[x] = in[sx];
        }
    }
}

// Opcodes 0x9A and 0x9B carry direct pixels; 0x91, 0x99 and 0x9B add a mask region, which is read
// past. The fields are read in stored order: base address (direct only), header, colour table
// (indexed pixmaps only), source and destination rectangles, mode, region, and then the rows. A
// bitmap gets no table and is drawn black on white.
void ReadBitsOpcode(ByteReader& in, int opcode, QImage& canvas, const Rect& frame) {
    const bool direct = opcode == 0x9A || opcode == 0x9B;
    const bool withRegion = opcode == 0x91 || opcode == 0x99 || opcode == 0x9B;
    if (direct) in.u32();  // baseAddr
    const PixMapHeader header = ReadPixMapHeader(in, direct);
    ColorTable table;
    const bool indexed = header.isPixMap && !direct;
    if (indexed) table = ReadColorTable(in);
    const Rect src = ReadRect(in), dst = ReadRect(in);
    in.u16();  // transfer mode
    if (withRegion) {
        const int regionSize = in.u16();
        // The region's size word counts itself, so any size below 2 is impossible.
        if (regionSize < 2) Fail(QStringLiteral("A mask region has an impossible size."));
        in.skip(static_cast<std::size_t>(regionSize) - 2);
    }
    // The placement targets the canvas's actual size, so a reduced canvas samples the element
    // while it is read.
    const Placement placement{frame, src, dst, canvas.width(), canvas.height()};
    const Sampling keep = SampleOf(placement, header.bounds);
    const QImage kept = ReadPixels(in, header, indexed ? &table : nullptr, direct, keep);
    PlaceSampled(canvas, placement, kept, keep, header.bounds);
}

// JPEG data wrapped in a QuickTime opcode: found through the image description, or failing
// that by its start-of-image marker.
void ReadQuickTime(ByteReader& in, QImage& canvas, const Rect& frame) {
    const std::uint32_t length = in.u32();
    const uchar* data = in.bytes(length);
    const QByteArray block = QByteArray::fromRawData(reinterpret_cast<const char*>(data), length);

    qsizetype jpegStart = -1, jpegSize = 0;
    int placeX = 0, placeY = 0;
    // version(2) matrix(36) matteSize(4) matteRect(8) mode(2) srcRect(8) accuracy(4) maskSize(4)
    if (length >= 68) {
        ByteReader q(data, length, 0);
        q.skip(2);
        // The matrix is nine 4-byte values: after the first six come the x and y translation, and
        // then the last value, which is skipped at the next step.
        q.skip(24);
        // These values are 16.16 fixed point; the arithmetic shift keeps the signed whole part.
        placeX = static_cast<std::int32_t>(q.u32()) >> 16;  // matrix translation, 16.16
        placeY = static_cast<std::int32_t>(q.u32()) >> 16;
        q.skip(4);
        const std::uint32_t matteSize = q.u32();
        q.skip(8 + 2 + 8 + 4);
        const std::uint32_t maskSize = q.u32();
        // Each size is checked before skipping, so an oversized matte or mask leaves jpegStart at
        // -1 and leads to the marker search instead of a failure.
        if (matteSize <= q.remaining()) {
            q.skip(matteSize);
            if (maskSize <= q.remaining()) {
                q.skip(maskSize);
                const std::size_t descriptionStart = q.position();
                if (q.remaining() >= 86) {
                    const std::uint32_t descriptionSize = q.u32();
                    const std::uint32_t codec = q.u32();
                    // This passes over the description fields up to the data size word, which ends
                    // 52 bytes into the description.
                    q.skip(4 + 2 + 2 + 2 + 2 + 4 + 4 + 4 + 2 + 2 + 4 + 4);
                    const std::uint32_t dataSize = q.u32();
                    if (codec == 0x6A706567 /* 'jpeg' */ && descriptionSize >= 86 &&
                        descriptionSize <= length - descriptionStart) {
                        jpegStart = static_cast<qsizetype>(descriptionStart + descriptionSize);
                        jpegSize = std::min<qsizetype>(dataSize, length - jpegStart);
                    }
                }
            }
        }
    }
    if (jpegStart < 0) {
        jpegStart = block.indexOf(QByteArray("\xFF\xD8\xFF", 3));
        if (jpegStart < 0) return;  // not JPEG: nothing we can show
        jpegSize = block.size() - jpegStart;
    }
    QImage jpeg;
    if (!jpeg.loadFromData(block.mid(jpegStart, jpegSize), "JPEG"))
        Fail(QStringLiteral("The JPEG data inside the picture cannot be decoded."));
    jpeg = jpeg.convertToFormat(QImage::Format_RGB32);
    // Rectangles are top, left, bottom, right, so this is the whole JPEG.
    const Rect bounds{0, 0, jpeg.height(), jpeg.width()};
    const Rect dst{placeY + frame.top, placeX + frame.left, placeY + frame.top + jpeg.height(),
                   placeX + frame.left + jpeg.width()};
    Place(canvas, Placement{frame, bounds, dst, canvas.width(), canvas.height()}, jpeg, 0, 0);
}

// A type 1 pattern carries a full pixmap with its colour table and rows, which are read through
// with nothing kept. A type 2 pattern carries a dither colour. Any other type carries only the
// 8-byte pattern.
void SkipPixPattern(ByteReader& in) {
    const int patternType = in.u16();
    in.skip(8);  // the old-style pattern
    if (patternType == 2) {
        in.skip(6);  // an RGB dither colour
    } else if (patternType == 1) {
        const PixMapHeader header = ReadPixMapHeader(in, true);
        const ColorTable table = ReadColorTable(in);
        ReadPixels(in, header, &table, false, Sampling{});  // read past, nothing kept
    }
}

// Skips an opcode that carries nothing to show, by its length.
void SkipOpcode(ByteReader& in, int opcode, Version version) {
    auto skipWordLength = [&] { in.skip(in.u16()); };
    auto skipSizedBlock = [&] {  // regions and polygons: the size word counts itself
        const int size = in.u16();
        if (size < 2) Fail(QStringLiteral("A shape has an impossible size."));
        in.skip(static_cast<std::size_t>(size) - 2);
    };
    switch (opcode) {
        case 0x00: case 0x1C: case 0x1E: return;
        case 0x01: skipSizedBlock(); return;
        case 0x02: case 0x09: case 0x0A: case 0x10: case 0x20: in.skip(8); return;
        case 0x03: case 0x05: case 0x08: case 0x0D: case 0x15: case 0x16: case 0x23: case 0xA0:
            in.skip(2); return;
        case 0x04: in.skip(1); return;
        case 0x06: case 0x07: case 0x0B: case 0x0C: case 0x0E: case 0x0F: case 0x21:
            in.skip(4); return;
        // The version opcode carries one byte in version 1 and a word in version 2.
        case 0x11: in.skip(version == Version::One ? 1 : 2); return;
        case 0x17: case 0x18: case 0x19: return;
        case 0x1A: case 0x1B: case 0x1D: case 0x1F: case 0x22: in.skip(6); return;
        // The text opcodes have fixed fields followed by a count byte and that many characters.
        case 0x28: in.skip(4); in.skip(in.u8()); return;
        case 0x29: case 0x2A: in.skip(1); in.skip(in.u8()); return;
        case 0x2B: in.skip(2); in.skip(in.u8()); return;
        // This opcode is a kind word followed by a length-prefixed block.
        case 0xA1: in.skip(2); skipWordLength(); return;
        // The version 2 header opcode is a fixed 24 bytes.
        case 0x0C00: in.skip(24); return;
        default: break;
    }
    // These are reserved ranges that carry a word length.
    if ((opcode >= 0x24 && opcode <= 0x27) || (opcode >= 0x2C && opcode <= 0x2F) ||
        (opcode >= 0x92 && opcode <= 0x97) || (opcode >= 0x9C && opcode <= 0x9F) ||
        (opcode >= 0xA2 && opcode <= 0xAF)) {
        skipWordLength();
    } else if ((opcode >= 0x30 && opcode <= 0x37) || (opcode >= 0x40 && opcode <= 0x47) ||
               (opcode >= 0x50 && opcode <= 0x57)) {
        in.skip(8);
    } else if ((opcode >= 0x38 && opcode <= 0x3F) || (opcode >= 0x48 && opcode <= 0x4F) ||
               (opcode >= 0x58 && opcode <= 0x5F) || (opcode >= 0x78 && opcode <= 0x7F) ||
               (opcode >= 0x88 && opcode <= 0x8F) || (opcode >= 0xB0 && opcode <= 0xCF) ||
               (opcode >= 0x8000 && opcode <= 0x80FF)) {
        // no data
    } else if (opcode >= 0x60 && opcode <= 0x67) {
        in.skip(12);
    } else if (opcode >= 0x68 && opcode <= 0x6F) {
        in.skip(4);
    } else if ((opcode >= 0x70 && opcode <= 0x77) || (opcode >= 0x80 && opcode <= 0x87)) {
        skipSizedBlock();
    } else if ((opcode >= 0xD0 && opcode <= 0xFE) || opcode >= 0x8100) {
        in.skip(in.u32());
    } else if (opcode >= 0x100 && opcode <= 0x7FFF) {
        in.skip(static_cast<std::size_t>(opcode >> 8) * 2);
    } else {
        // An opcode whose length is unknown leaves no way to find the next one, so decoding stops.
        Fail(QStringLiteral("Unknown picture opcode %1.").arg(opcode, 4, 16, QLatin1Char('0')));
    }
}

QImage Decode(const QByteArray& data, qint64 maxImageBytes, QSize reduced, QSize* size) {
    Version version;
    qsizetype start;
    // Offset 512, after the file header, is tried first, then the start of the data.
    if (ProbeAt(data, 512, &version)) {
        start = 512;
    } else if (ProbeAt(data, 0, &version)) {
        start = 0;
    } else {
        Fail(QStringLiteral("This is not a PICT picture."));
    }
    ByteReader in(reinterpret_cast<const uchar*>(data.constData()), static_cast<std::size_t>(data.size()),
                  static_cast<std::size_t>(start));
    in.u16();  // picSize: the low 16 bits of the size, meaningless for large pictures
    const Rect frame = ReadRect(in);
    // The full frame is measured at 4 bytes per pixel, even when a reduced copy is asked for.
    if (static_cast<qint64>(frame.width()) * frame.height() * 4 > maxImageBytes)
        Fail(QStringLiteral("The picture is too large (%1 × %2 pixels).").arg(frame.width()).arg(frame.height()));
    *size = QSize(frame.width(), frame.height());
    // Decoded straight into a reduced copy when asked: each copy pixel shows the nearest frame pixel.
    QImage canvas(reduced.isValid() ? reduced.boundedTo(*size) : *size, QImage::Format_RGB32);
    if (canvas.isNull()) Fail(QStringLiteral("Not enough memory for the picture."));
    // The canvas starts white, so areas that no element covers stay white.
    canvas.fill(Qt::white);

    // Alignment in version 2 is counted from just after the frame rectangle.
    const std::size_t origin = in.position();
    while (true) {
        if (version == Version::Two) in.alignFrom(origin);
        // A picture must end with its end opcode; running out of data before it is an error.
        if (in.atEnd()) Fail(QStringLiteral("The file ends before the picture does."));
        const int opcode = version == Version::Two ? in.u16() : in.u8();
        // The value 0xFF ends the picture in both versions: as a byte in version 1 and as the word
        // 0x00FF in version 2.
        if (opcode == 0xFF) break;
        switch (opcode) {
            case 0x90: case 0x91: case 0x98: case 0x99: case 0x9A: case 0x9B:
                ReadBitsOpcode(in, opcode, canvas, frame);
                break;
            case 0x12: case 0x13: case 0x14:
                SkipPixPattern(in);
                break;
            case 0x8200:
                ReadQuickTime(in, canvas, frame);
                break;
            default:
                SkipOpcode(in, opcode, version);
        }
    }
    return canvas;
}

}  // namespace

// This reads only the size word and the frame, without decoding the picture; any read failure
// gives an invalid size.
QSize PictFrameSize(const QByteArray& data) {
    Version version;
    const qsizetype start = ProbeAt(data, 512, &version) ? 512 : ProbeAt(data, 0, &version) ? 0 : -1;
    if (start < 0 || data.size() < start + 10) return {};
    try {
        ByteReader in(reinterpret_cast<const uchar*>(data.constData()), static_cast<std::size_t>(data.size()),
                      static_cast<std::size_t>(start));
        in.u16();
        const Rect frame = ReadRect(in);
        return QSize(frame.width(), frame.height());
    } catch (const PictError&) {
        return {};
    }
}

// This runs the same probes, in the same order, as Decode.
bool LooksLikePict(const QByteArray& data) {
    Version version;
    return ProbeAt(data, 512, &version) || ProbeAt(data, 0, &version);
}

// A PictError, or a failed allocation, is turned into an error text with a null image and an empty
// size.
PictResult DecodePict(const QByteArray& data, qint64 maxImageBytes, QSize reduced) {
    try {
        PictResult result;
        result.image = Decode(data, maxImageBytes, reduced, &result.size);
        return result;
    } catch (const PictError& error) {
        return PictResult{{}, {}, error.message};
    } catch (const std::bad_alloc&) {
        return PictResult{{}, {}, QStringLiteral("Not enough memory for the picture.")};
    }
}

}  // namespace render
