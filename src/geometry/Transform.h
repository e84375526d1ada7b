#pragma once
#include <span>

#include "geometry/Parameters.h"

namespace geometry {

// Side 0 maps a blue point into red canvas fractions; any other side maps red into blue.
inline constexpr int BlueSide = 0;
inline constexpr int RedSide = 1;

// The quantities the transform derives from a parameter vector: computed once per vector so that
// mapping many points costs no trigonometry. Every value is computed exactly as the per-point
// formulas would, so a mapping through these gives the same bits as the direct evaluation.
struct TransformTerms {
    double oX, oY;
    double cosB, sinB, cosR, sinR;
    double sBH, sBV, sRH, sRV;
    double kBH, kRH, kBV, kRV;

    static TransformTerms From(const double* v);
};

// Maps (x, y) in place with precomputed terms; see AnyShift for the meaning of side.
void MapPoint(const TransformTerms& t, double& x, double& y, int side);

// Maps a canvas fraction of image `side` into the other image under vector v. A vector whose
// length is not 12 is reported as "error in anyshift"; a longer one is then used by its first
// twelve entries, a shorter one cannot be evaluated and leaves the point unchanged.
// apply = false leaves the point unchanged.
void AnyShift(std::span<const double> v, double& x, double& y, int side, bool apply);

}  // namespace geometry
