/*
 * Supports the GIF LZW decoder. The constructor reads the code size and seeds one entry per
 * colour. nextCode gathers least-significant-first bits across sub-blocks. addEntry grows the
 * dictionary and widens the codes. count runs decode with a callable that discards the pixels.
 */
#include "render/GifLzw.h"

#include <algorithm>

namespace render {

GifLzw::GifLzw(std::span<const unsigned char> data, std::size_t at) : d_(data) {
    if (at >= d_.size()) {
        ended_ = true;
        return;
    }
    // Sizes below 2 or above 8 are not in the format; decoders take them as 2 or stop.
    minimumSize_ = std::clamp<int>(d_[at], 2, 11);
    // Setting at_ equal to blockEnd_ makes the first nextCode read a sub-block length byte before
    // any data.
    at_ = blockEnd_ = at + 1;
    clear_ = 1 << minimumSize_;
    size_ = minimumSize_ + 1;
    next_ = clear_ + 2;
    for (int c = 0; c < clear_; ++c) {
        suffix_[c] = first_[c] = static_cast<unsigned char>(c);
        length_[c] = 1;
    }
}

int GifLzw::nextCode() {
    while (bitCount_ < size_) {
        if (at_ == blockEnd_) {  // the next sub-block
            if (ended_ || at_ >= d_.size() || d_[at_] == 0) {
                ended_ = true;
                return -1;
            }
            // A block length that runs past the data is cut at the data's end; the next pass then
            // finds no further block and reports the end.
            blockEnd_ = std::min(d_.size(), at_ + 1 + d_[at_]);
            ++at_;
            if (at_ == blockEnd_) continue;
        }
        bits_ |= std::uint32_t{d_[at_++]} << bitCount_;
        bitCount_ += 8;
    }
    const int code = static_cast<int>(bits_ & ((1u << size_) - 1));
    bits_ >>= size_;
    bitCount_ -= size_;
    return code;
}

bool GifLzw::addEntry(int previous, unsigned char first) {
    if (next_ >= 4096) return false;  // a full dictionary takes no more entries
    prefix_[next_] = static_cast<std::uint16_t>(previous);
    suffix_[next_] = first;
    first_[next_] = first_[previous];
    length_[next_] = static_cast<std::uint16_t>(length_[previous] + 1);
    ++next_;
    // Codes widen once the next free code needs another bit, for example from 3 to 4 bits when
    // next_ reaches 8, stopping at 12.
    if (next_ == (1 << size_) && size_ < 12) ++size_;
    return true;
}

std::int64_t GifLzw::count(std::int64_t wanted) {
    return decode(wanted, CountOnly{});
}

}  // namespace render
