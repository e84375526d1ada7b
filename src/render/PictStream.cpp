/*
 * Reads the PICT structures that the decoder needs, namely signed rectangles and packed pixel
 * rows, each through the bounds-checked ByteReader.
 */
#include "render/PictStream.h"

#include <algorithm>

namespace render::pict {

// The four coordinates are stored as signed words in the order top, left, bottom, right.
Rect ReadRect(ByteReader& in) {
    Rect r;
    r.top = in.s16();
    r.left = in.s16();
    r.bottom = in.s16();
    r.right = in.s16();
    return r;
}

// The output is cleared first. A flag byte of 0..127 copies flag+1 units literally, a flag of
// −1..−127 repeats the next unit 1−flag times, and −128 does nothing. Example: unit 2 with flag −2
// writes one word three times, 6 bytes. The result is the number of bytes written, capped at
// out.size().
std::size_t UnpackBits(const uchar* in, std::size_t inSize, std::vector<uchar>& out, int unit) {
    std::size_t i = 0, o = 0;
    std::fill(out.begin(), out.end(), 0);
    while (i < inSize && o < out.size()) {
        const int flag = static_cast<std::int8_t>(in[i++]);
        if (flag >= 0) {
            const std::size_t count = static_cast<std::size_t>(flag + 1) * unit;
            for (std::size_t k = 0; k < count && i < inSize; ++k, ++i)
                if (o < out.size()) out[o++] = in[i];
        } else if (flag != -128) {
            const int repeat = 1 - flag;
            // A repeat whose unit is cut off by the end of the data ends the row.
            if (i + unit > inSize) break;
            for (int r = 0; r < repeat; ++r)
                for (int k = 0; k < unit; ++k)
                    if (o < out.size()) out[o++] = in[i + k];
            i += unit;
        }
    }
    return o;
}

const uchar* ReadPackedRow(ByteReader& in, int rowBytes, std::size_t* size) {
    *size = rowBytes > 250 ? in.u16() : in.u8();
    return in.bytes(*size);
}

}  // namespace render::pict
