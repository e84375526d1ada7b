#pragma once
#include <cstddef>
#include <span>

namespace geometry {

// Read-only view of the alignment pairs: pair i is the blue point (blueX[i], blueY[i]) and the
// red point (redX[i], redY[i]), in canvas fractions. All four spans have the same length.
struct AlignmentPairs {
    std::span<const double> blueX, blueY, redX, redY;

    std::size_t size() const { return blueX.size(); }
    // Upper bound of the pair index: -1 when there are no pairs.
    int upperBound() const { return static_cast<int>(size()) - 1; }
};

}  // namespace geometry
