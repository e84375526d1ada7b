#pragma once
#include <array>
#include <vector>

#include "geometry/AlignmentPairs.h"
#include "geometry/Parameters.h"

namespace interaction {

// The alignment pairs, in canvas fractions: pair k is the blue point (PointBRx[0][k],
// PointBRy[0][k]) and its red partner (PointBRx[1][k], PointBRy[1][k]). Both sides always hold
// the same number of points; the two points of a pair are stored independently, so changing the
// transform later moves neither.
struct AlignmentPoints {
    std::array<std::vector<double>, 2> PointBRx, PointBRy;
    // Counts the changes made through the operations below, so that observers can tell whether
    // the pairs changed without comparing them.
    unsigned revision = 0;

    // Number of the last pair; -1 when there are none.
    int upperBound() const { return static_cast<int>(PointBRx[0].size()) - 1; }
    bool exists(int k) const { return k >= 0 && k <= upperBound(); }
    geometry::AlignmentPairs view() const { return {PointBRx[0], PointBRy[0], PointBRx[1], PointBRy[1]}; }

    struct Nearest {
        int index = 0;
        double distance = 100000.0;
    };
    // The point of `side` closest to (x, y), the lowest pair number winning among equal
    // distances; index 0 at distance 100000 when there are no pairs.
    Nearest nearest(int side, double x, double y) const;

    // Adds a pair whose point on `side` is (x, y) and whose partner is (x, y) mapped into the
    // other image under `parameters`. Returns the new pair's number.
    int add(int side, double x, double y, const geometry::ParameterVector& parameters);
    void move(int side, int k, double x, double y);
    // Removes pair k from both sides; the pairs after it are renumbered one lower.
    void erase(int k);
    void clear();
};

}  // namespace interaction
