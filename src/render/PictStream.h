#pragma once
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// Reading a PICT file's bytes: big-endian numbers and rectangles checked against the file's end,
// and the PackBits rows its pixel data is stored in.

namespace render::pict {

// Thrown inside the decoder only; DecodePict turns it into an error text.
struct PictError {
    QString message;
};

[[noreturn]] inline void Fail(const QString& message) { throw PictError{message}; }

// The picture's bytes from `position` on; reading past their end fails with PictError.
class ByteReader {
public:
    ByteReader(const uchar* data, std::size_t size, std::size_t position)
        : data_(data), size_(size), pos_(position) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }
    bool atEnd() const { return pos_ >= size_; }

    void need(std::size_t count) const {
        if (count > remaining()) Fail(QStringLiteral("The file ends in the middle of the picture."));
    }
    void skip(std::size_t count) {
        need(count);
        pos_ += count;
    }
    // Moves to an even offset from `origin` (version 2 opcodes are word-aligned).
    void alignFrom(std::size_t origin) {
        if ((pos_ - origin) % 2 != 0 && !atEnd()) ++pos_;
    }
    std::uint8_t u8() {
        need(1);
        return data_[pos_++];
    }
    std::uint16_t u16() {
        need(2);
        const std::uint16_t value = static_cast<std::uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
        pos_ += 2;
        return value;
    }
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        const std::uint32_t high = u16();
        return high << 16 | u16();
    }
    const uchar* bytes(std::size_t count) {
        need(count);
        const uchar* start = data_ + pos_;
        pos_ += count;
        return start;
    }

private:
    const uchar* data_;
    std::size_t size_;
    std::size_t pos_;
};

struct Rect {
    int top = 0, left = 0, bottom = 0, right = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

Rect ReadRect(ByteReader& in);

// Expands PackBits data into exactly `out.size()` bytes (missing bytes stay 0, extra ones are
// dropped). `unit` is 1 for bytes and 2 for the word runs of 16-bit pixels. Returns how many
// bytes the data held, so that a row too short for its pixels is known.
std::size_t UnpackBits(const uchar* in, std::size_t inSize, std::vector<uchar>& out, int unit);

// The bytes of one row as stored: unpacked rows have rowBytes bytes, packed rows a byte count
// (a word when rowBytes exceeds 250) and PackBits data.
const uchar* ReadPackedRow(ByteReader& in, int rowBytes, std::size_t* size);

}  // namespace render::pict
