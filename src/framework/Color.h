#pragma once
#include <cstdint>

namespace framework {

// An RGB colour of 8 bits per channel.
struct Color {
    std::uint8_t red = 0, green = 0, blue = 0;

    friend bool operator==(Color, Color) = default;
};

inline constexpr Color White{255, 255, 255};
inline constexpr Color Black{0, 0, 0};

}  // namespace framework
