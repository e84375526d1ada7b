#pragma once
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>

namespace render {

// The compressed pixels of one GIF image: LZW codes of variable width, least significant bit
// first, in sub-blocks of up to 255 bytes ending with an empty one. Decoded here for two jobs
// Qt's reader does not do: telling whether the data holds every pixel (a reader shows the
// missing rows as if they were there), and decoding an image on a screen too large to hold
// whole, pixel by pixel, into a reduced copy.
class GifLzw {
public:
    // `at` is the position of the code size byte that precedes the sub-blocks.
    GifLzw(std::span<const unsigned char> data, std::size_t at);

    // Decodes up to `wanted` pixels, passing each pixel's colour index and its number in the
    // image to `put` (a callable taking (std::int64_t, unsigned char)), and returns how many
    // there were. Fewer than wanted: the data ends, reaches its end code or holds an
    // impossible code first (invalid()).
    template <class Put>
    std::int64_t decode(std::int64_t wanted, Put&& put);
    // Only counts the pixels.
    std::int64_t count(std::int64_t wanted);

    bool invalid() const { return invalid_; }

private:
    struct CountOnly {
        void operator()(std::int64_t, unsigned char) const {}
    };
    int nextCode();  // -1 at the end of the data
    bool addEntry(int previous, unsigned char first);

    std::span<const unsigned char> d_;
    std::size_t at_ = 0, blockEnd_ = 0;
    bool ended_ = false, invalid_ = false;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    int minimumSize_ = 2, clear_ = 4, size_ = 3, next_ = 6;
    // The dictionary: entry c is entry prefix_[c] followed by suffix_[c], length_[c] long.
    std::uint16_t prefix_[4096]{};
    unsigned char suffix_[4096]{}, first_[4096]{};
    std::uint16_t length_[4096]{};
};

template <class Put>
std::int64_t GifLzw::decode(std::int64_t wanted, Put&& put) {
    std::int64_t produced = 0;
    int previous = -1;
    [[maybe_unused]] unsigned char stack[4096];
    while (produced < wanted) {
        const int code = nextCode();
        if (code < 0) break;
        if (code == clear_) {
            size_ = minimumSize_ + 1;
            next_ = clear_ + 2;
            previous = -1;
            continue;
        }
        if (code == clear_ + 1) break;  // the end code
        int entry = code;
        if (previous < 0) {
            if (code >= clear_) {
                invalid_ = true;
                break;
            }
        } else if (code < next_) {
            addEntry(previous, first_[code]);
        } else if (code == next_) {
            if (!addEntry(previous, first_[previous])) entry = previous;
        } else {
            invalid_ = true;
            break;
        }
        const int n = length_[entry];
        if constexpr (std::is_same_v<std::decay_t<Put>, CountOnly>) {
            produced = std::min<std::int64_t>(wanted, produced + n);
        } else {
            // The entry's bytes, last first.
            for (int c = entry, k = n - 1; k >= 0; --k, c = prefix_[c]) stack[k] = suffix_[c];
            for (int k = 0; k < n && produced < wanted; ++k) put(produced++, stack[k]);
        }
        previous = code;
    }
    return produced;
}

}  // namespace render
