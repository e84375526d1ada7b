#include "render/FileChecks.h"

#include "render/GifLzw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace render {
namespace {

using Bytes = std::span<const unsigned char>;

std::uint32_t BigEndian16(Bytes d, std::size_t at) { return std::uint32_t{d[at]} << 8 | d[at + 1]; }
std::uint32_t BigEndian32(Bytes d, std::size_t at) { return BigEndian16(d, at) << 16 | BigEndian16(d, at + 2); }
std::uint32_t LittleEndian16(Bytes d, std::size_t at) { return std::uint32_t{d[at + 1]} << 8 | d[at]; }
std::uint32_t LittleEndian32(Bytes d, std::size_t at) { return LittleEndian16(d, at + 2) << 16 | LittleEndian16(d, at); }

// From the start-of-image marker segment by segment to the end-of-image marker; entropy-coded
// data runs to the next marker that is neither a stuffed 0xFF00 nor a restart marker. Whatever
// follows the end (phones append a video to "motion photos") is not the image's business.
FileInspection InspectJpeg(Bytes d) {
    FileInspection result;
    result.cutShort = true;
    if (d.size() < 2 || d[0] != 0xFF || d[1] != 0xD8) return result;
    std::size_t at = 2;
    while (at + 1 < d.size()) {
        if (d[at] != 0xFF) {
            ++at;  // not at a marker: tolerate stray bytes between segments, as decoders do
            continue;
        }
        const unsigned char marker = d[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        at += 2;
        if (marker == 0xD9) {
            result.cutShort = false;
            return result;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (at + 2 > d.size()) return result;
        const std::size_t length = BigEndian16(d, at);
        if (length < 2 || at + length > d.size()) return result;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && length >= 7) {
            result.height = BigEndian16(d, at + 3);
            result.width = BigEndian16(d, at + 5);
        }
        at += length;
        if (marker == 0xDA) {  // the scan's entropy-coded data
            while (at + 1 < d.size() &&
                   !(d[at] == 0xFF && d[at + 1] != 0x00 && !(d[at + 1] >= 0xD0 && d[at + 1] <= 0xD7)))
                ++at;
        }
    }
    return result;
}

// The signature, then chunk by chunk (length, type, data, checksum) to IEND.
FileInspection InspectPng(Bytes d) {
    FileInspection result;
    result.cutShort = true;
    std::size_t at = 8;
    while (at + 8 <= d.size()) {
        const std::uint64_t length = BigEndian32(d, at);
        const std::uint32_t type = BigEndian32(d, at + 4);
        if (at + 12 + length > d.size()) return result;
        if (type == 0x49484452 /* IHDR */ && length >= 8) {
            result.width = BigEndian32(d, at + 8);
            result.height = BigEndian32(d, at + 12);
        }
        if (type == 0x49454E44 /* IEND */) {
            result.cutShort = false;
            return result;
        }
        at += 12 + length;
    }
    return result;
}

// Skips a run of sub-blocks ending with an empty one; false when the data ends first.
bool SkipSubBlocks(Bytes d, std::size_t& at) {
    while (at < d.size()) {
        const std::size_t size = d[at++];
        if (size == 0) return true;
        at += size;
    }
    return false;
}

// The logical screen, then block by block: extensions, images (descriptor, colour table, data)
// and the trailer. A file whose last image is complete but lacks the trailer still shows.
FileInspection InspectGif(Bytes d) {
    FileInspection result;
    if (d.size() < 13) {
        result.cutShort = true;
        return result;
    }
    result.width = LittleEndian16(d, 6);
    result.height = LittleEndian16(d, 8);
    std::size_t at = 13;
    if (d[10] & 0x80) at += 3u << ((d[10] & 7) + 1);
    bool anImage = false, broken = false;
    while (at < d.size() && !broken) {
        const unsigned char block = d[at++];
        if (block == 0x3B) return result;  // trailer
        if (block == 0x21) {
            broken = ++at > d.size() || !SkipSubBlocks(d, at);
        } else if (block == 0x2C) {
            if (at + 9 > d.size()) {
                broken = true;
                break;
            }
            // A frame reaching past the screen widens what the decoder draws on.
            result.width = std::max<std::int64_t>(result.width, LittleEndian16(d, at) + std::int64_t{LittleEndian16(d, at + 4)});
            result.height = std::max<std::int64_t>(result.height, LittleEndian16(d, at + 2) + std::int64_t{LittleEndian16(d, at + 6)});
            const std::int64_t pixels = std::int64_t{LittleEndian16(d, at + 4)} * LittleEndian16(d, at + 6);
            const unsigned char flags = d[at + 8];
            at += 9;
            if (flags & 0x80) at += 3u << ((flags & 7) + 1);
            // Compressed data that stops before the image's last pixel, with its sub-blocks
            // closed properly, is shown by readers as if whole.
            if (at < d.size() && !result.damage) {
                GifLzw data(d, at);
                if (data.count(pixels) < pixels)
                    result.damage = data.invalid() ? "its compressed data holds an impossible code"
                                                   : "its compressed data stops before the image's last row";
            }
            broken = ++at > d.size() || !SkipSubBlocks(d, at);  // LZW code size, then the data
            anImage = !broken;
        } else {
            // Anything else after a complete image is trailing junk; before one, damage.
            result.cutShort = !anImage;
            return result;
        }
    }
    result.cutShort = broken || !anImage;
    return result;
}

// Walks BMP run-length data from `offset`: runs of two bytes, and escapes (a zero byte) for the
// end of a line, a move, literal pixels (padded to an even count of bytes) or the end of the
// bitmap. True when the end-of-bitmap mark is reached within the file.
bool RunLengthComplete(Bytes d, std::size_t offset, bool fourBits) {
    std::size_t at = offset;
    while (at + 2 <= d.size()) {
        const unsigned count = d[at], value = d[at + 1];
        at += 2;
        if (count != 0) continue;  // a run
        if (value == 1) return true;
        if (value == 0) continue;  // end of a line
        if (value == 2) {           // a move: two more bytes
            at += 2;
            continue;
        }
        const std::size_t bytes = fourBits ? (value + 1) / 2 : value;
        at += bytes + (bytes & 1);  // literal pixels, padded to a word
    }
    return false;
}

// The file header and the bitmap header; uncompressed pixel rows must fit in the file.
FileInspection InspectBmp(Bytes d) {
    FileInspection result;
    if (d.size() < 26) {
        result.cutShort = true;
        return result;
    }
    const std::uint32_t offset = LittleEndian32(d, 10);
    const std::uint32_t headerSize = LittleEndian32(d, 14);
    std::int64_t bitCount = 0;
    std::uint32_t compression = 0;
    if (headerSize == 12) {
        result.width = LittleEndian16(d, 18);
        result.height = LittleEndian16(d, 20);
        bitCount = LittleEndian16(d, 24);
    } else {
        if (d.size() < 34) {
            result.cutShort = true;
            return result;
        }
        // A negative height means rows from the top; a negative width means nothing.
        result.width = std::max<std::int64_t>(-1, static_cast<std::int32_t>(LittleEndian32(d, 18)));
        result.height = std::llabs(static_cast<std::int32_t>(LittleEndian32(d, 22)));
        bitCount = LittleEndian16(d, 28);
        compression = LittleEndian32(d, 30);
    }
    if (offset > d.size()) {
        result.cutShort = true;
        return result;
    }
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (uncompressed && result.width > 0 && bitCount > 0) {
        // In floating point: a hostile header's product overflows any integer.
        const double rowBytes = std::floor((double(result.width) * double(bitCount) + 31) / 32) * 4;
        result.cutShort = double(offset) + rowBytes * double(result.height) > double(d.size());
    }
    // Run-length rows end in an end-of-bitmap mark; data that stops before it leaves pixels that
    // were never written, which a reader shows as whatever the memory held.
    if ((compression == 1 && bitCount == 8) || (compression == 2 && bitCount == 4))
        result.cutShort = !RunLengthComplete(d, offset, compression == 2);
    return result;
}

}  // namespace

FileInspection InspectImageFile(std::string_view format, std::span<const unsigned char> data) {
    if (format == "jpeg") return InspectJpeg(data);
    if (format == "png") return InspectPng(data);
    if (format == "gif") return InspectGif(data);
    if (format == "bmp") return InspectBmp(data);
    return {};
}

}  // namespace render
