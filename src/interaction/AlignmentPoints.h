#pragma once
#include <array>
#include <vector>

#include "geometry/AlignmentPairs.h"
#include "geometry/Mapping.h"

namespace interaction {

// What a pair carries beside its two points.
struct PairState {
    bool used = true;     // takes part in the fit
    int placedSide = -1;  // the side whose point was put inside its canvas because the transform
                          // placed it outside or nowhere; -1 once that point is where the user put it
    // The side whose point the user clicked to make the pair: its anchor, which a snap never
    // moves; -1 where not known (pairs read from a file).
    signed char anchorSide = -1;
    // The last snap of this pair's partner by correlation: none since the pair was placed or
    // moved by hand, snapped, or not snapped (left where it was, for the reason given).
    enum class Snap : unsigned char { None, Snapped, NotSnapped } snap = Snap::None;
    unsigned char snapFailure = 0;  // a matching::SnapFailure, when not snapped
    // How many other used pairs the transform of the last snap was fitted to (at most 255): a
    // snap through a transform fitted to fewer than three is tried again once one exists.
    unsigned char snapFitPairs = 0;
    bool needsAttention() const { return placedSide >= 0; }
    // Used and where the user put it: nothing to draw or record beyond its points.
    bool ordinary() const { return used && !needsAttention(); }
    friend bool operator==(const PairState&, const PairState&) = default;
};

// The pairs that take part in the fit, copied out of the store when some are left out.
struct UsedPairs {
    std::array<std::vector<double>, 4> coordinates;  // blue x, blue y, red x, red y
    std::vector<int> index;                          // the store's number of each used pair
    geometry::AlignmentPairs view() const {
        return {coordinates[0], coordinates[1], coordinates[2], coordinates[3]};
    }
};

// The alignment pairs, in canvas fractions: pair k is the blue point (PointBRx[0][k],
// PointBRy[0][k]) and its red partner (PointBRx[1][k], PointBRy[1][k]). Both sides always hold
// the same number of points; the two points of a pair are stored independently, so changing the
// transform later moves neither.
struct AlignmentPoints {
    std::array<std::vector<double>, 2> PointBRx, PointBRy;
    // Counts the changes made through the operations below, so that observers can tell whether
    // the pairs changed without comparing them.
    unsigned revision = 0;
    // One per pair; a pair without an entry (the store filled directly) has the default state.
    std::vector<PairState> states;

    // Number of the last pair; -1 when there are none.
    int upperBound() const { return static_cast<int>(PointBRx[0].size()) - 1; }
    bool exists(int k) const { return k >= 0 && k <= upperBound(); }
    geometry::AlignmentPairs view() const { return {PointBRx[0], PointBRy[0], PointBRx[1], PointBRy[1]}; }

    PairState state(int k) const { return k >= 0 && k < static_cast<int>(states.size()) ? states[k] : PairState{}; }
    void setUsed(int k, bool used);
    void setSnap(int k, PairState::Snap snap, unsigned char failure = 0, int fitPairs = 0);
    void setAnchor(int k, int side);
    int usedCount() const;
    UsedPairs usedPairs() const;

    struct Nearest {
        int index = 0;
        double distance = 100000.0;
    };
    // The point of `side` closest to (x, y), the lowest pair number winning among equal
    // distances; index 0 at distance 100000 when there are no pairs.
    Nearest nearest(int side, double x, double y) const;

    // Adds a pair whose point on `side` is (x, y) and whose partner is (x, y) mapped into the
    // other image under `mapping`; a partner that falls outside the other canvas is put at the
    // nearest point inside it, and one that falls nowhere (a transform that is not finite, or
    // that does not reach the point) at its centre, and the pair is marked as needing attention.
    // Returns the new pair's number.
    int add(int side, double x, double y, const geometry::Mapping& mapping);
    // Moves a point; a point that was put inside its canvas is then where the user wants it, and
    // the pair's last snap no longer says where it is.
    void move(int side, int k, double x, double y);
    // Replaces every pair (states empty: all used, none needing attention).
    void assign(const std::array<std::vector<double>, 2>& x, const std::array<std::vector<double>, 2>& y,
                std::vector<PairState> pairStates = {});
    // Removes pair k from both sides; the pairs after it are renumbered one lower.
    void erase(int k);
    void clear();
};

}  // namespace interaction
