#include "interaction/AlignmentPoints.h"

#include <cmath>

#include "geometry/Transform.h"

namespace interaction {

AlignmentPoints::Nearest AlignmentPoints::nearest(int side, double x, double y) const {
    Nearest best;
    const std::vector<double>& xs = PointBRx[side];
    const std::vector<double>& ys = PointBRy[side];
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double dx = xs[i] - x, dy = ys[i] - y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < best.distance) best = Nearest{static_cast<int>(i), d};
    }
    return best;
}

int AlignmentPoints::add(int side, double x, double y, const geometry::ParameterVector& parameters) {
    const int other = 1 - side;
    double px = x, py = y;
    geometry::AnyShift(parameters, px, py, side, true);
    PointBRx[side].push_back(x);
    PointBRy[side].push_back(y);
    PointBRx[other].push_back(px);
    PointBRy[other].push_back(py);
    ++revision;
    return upperBound();
}

void AlignmentPoints::move(int side, int k, double x, double y) {
    PointBRx[side][k] = x;
    PointBRy[side][k] = y;
    ++revision;
}

void AlignmentPoints::erase(int k) {
    for (auto* coordinates : {&PointBRx, &PointBRy})
        for (std::vector<double>& side : *coordinates) side.erase(side.begin() + k);
    ++revision;
}

void AlignmentPoints::clear() {
    for (auto* coordinates : {&PointBRx, &PointBRy})
        for (std::vector<double>& side : *coordinates) side.clear();
    ++revision;
}

}  // namespace interaction
