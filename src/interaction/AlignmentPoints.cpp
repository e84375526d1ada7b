/*
 * Keeps matched point pairs as coordinate vectors indexed by side (PointBRx, PointBRy) alongside a
 * per-pair state vector, and every edit except setAnchor increments revision. The state vector can
 * be shorter than the coordinate vectors: setters grow it first, and readers go through state(k).
 * add projects a new point onto the other side through the mapping, and usedPairs collects the
 * coordinates of the used pairs together with their indices.
 */
#include "interaction/AlignmentPoints.h"

#include <algorithm>
#include <cmath>

#include "geometry/Transform.h"

namespace interaction {

// Linear scan over one side; the strict comparison keeps the earlier index on ties, and an empty
// side returns the default Nearest.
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

int AlignmentPoints::add(int side, double x, double y, const geometry::Mapping& mapping) {
    const int other = 1 - side;
    double px = x, py = y;
    const bool mapped = mapping.map(px, py, side);
    // A point outside its canvas can be neither seen nor dragged, yet it would take part in
    // every fit: it goes where the user can reach it, marked until the user places it.
    PairState state;
    state.anchorSide = static_cast<signed char>(side);
    // A failed or non-finite mapping puts the partner at the canvas centre (0.5, 0.5) and flags
    // the other side as not yet placed.
    if (!mapped || !std::isfinite(px) || !std::isfinite(py)) {
        px = py = 0.5;
        state.placedSide = other;
    } else if (px < 0 || px > 1 || py < 0 || py > 1) {
        px = std::clamp(px, 0.0, 1.0);
        py = std::clamp(py, 0.0, 1.0);
        state.placedSide = other;
    }
    // Padding the states to the current pair count first makes the pushed state land at the new
    // pair's index.
    states.resize(PointBRx[0].size());
    PointBRx[side].push_back(x);
    PointBRy[side].push_back(y);
    PointBRx[other].push_back(px);
    PointBRy[other].push_back(py);
    states.push_back(state);
    ++revision;
    return upperBound();
}

void AlignmentPoints::move(int side, int k, double x, double y) {
    PointBRx[side][k] = x;
    PointBRy[side][k] = y;
    if (k < static_cast<int>(states.size())) {
        // Only moving the flagged side clears the unplaced flag; any move discards the snap.
        if (states[k].placedSide == side) states[k].placedSide = -1;
        states[k].snap = PairState::Snap::None;
    }
    ++revision;
}

void AlignmentPoints::erase(int k) {
    for (auto* coordinates : {&PointBRx, &PointBRy})
        for (std::vector<double>& side : *coordinates) side.erase(side.begin() + k);
    // The state is removed only when the state vector reaches index k.
    if (k < static_cast<int>(states.size())) states.erase(states.begin() + k);
    ++revision;
}

void AlignmentPoints::clear() {
    for (auto* coordinates : {&PointBRx, &PointBRy})
        for (std::vector<double>& side : *coordinates) side.clear();
    states.clear();
    ++revision;
}

void AlignmentPoints::assign(const std::array<std::vector<double>, 2>& x, const std::array<std::vector<double>, 2>& y,
                             std::vector<PairState> pairStates) {
    PointBRx = x;
    PointBRy = y;
    states = std::move(pairStates);
    ++revision;
}

void AlignmentPoints::setUsed(int k, bool used) {
    if (!exists(k)) return;
    states.resize(std::max(states.size(), PointBRx[0].size()));
    states[k].used = used;
    ++revision;
}

void AlignmentPoints::setSnap(int k, PairState::Snap snap, unsigned char failure, int fitPairs) {
    if (!exists(k)) return;
    states.resize(std::max(states.size(), PointBRx[0].size()));
    states[k].snap = snap;
    states[k].snapFailure = failure;
    // The pair count is stored in a byte: 300 becomes 255 and -3 becomes 0.
    states[k].snapFitPairs = static_cast<unsigned char>(std::clamp(fitPairs, 0, 255));
    ++revision;
}

void AlignmentPoints::setAnchor(int k, int side) {
    if (!exists(k)) return;
    states.resize(std::max(states.size(), PointBRx[0].size()));
    states[k].anchorSide = static_cast<signed char>(side);
}

int AlignmentPoints::usedCount() const {
    int n = 0;
    for (int k = 0; k <= upperBound(); ++k) n += state(k).used ? 1 : 0;
    return n;
}

UsedPairs AlignmentPoints::usedPairs() const {
    UsedPairs used;
    // Rows are appended as side-0 x, side-0 y, side-1 x, side-1 y, with index keeping each pair's
    // position for mapping results back.
    for (int k = 0; k <= upperBound(); ++k) {
        if (!state(k).used) continue;
        used.index.push_back(k);
        used.coordinates[0].push_back(PointBRx[0][k]);
        used.coordinates[1].push_back(PointBRy[0][k]);
        used.coordinates[2].push_back(PointBRx[1][k]);
        used.coordinates[3].push_back(PointBRy[1][k]);
    }
    return used;
}

}  // namespace interaction
