#pragma once
#include <array>
#include <vector>

#include "geometry/AlignmentPairs.h"
#include "reference/ReferenceFit.h"

// Alignment pairs held in the window's layout, [side][pair], viewable by the fast path and the
// reference alike.
struct PairsFixture {
    std::array<std::vector<double>, 2> x, y;

    void add(double blueX, double blueY, double redX, double redY) {
        x[0].push_back(blueX);
        y[0].push_back(blueY);
        x[1].push_back(redX);
        y[1].push_back(redY);
    }
    geometry::AlignmentPairs view() const { return {x[0], y[0], x[1], y[1]}; }
    reference::Pairs reference() const { return {x, y}; }
};
