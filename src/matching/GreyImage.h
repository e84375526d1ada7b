#pragma once
#include <vector>

namespace matching {

// A grey image in memory: width x height levels (0..255), row after row.
struct GreyImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

}  // namespace matching
