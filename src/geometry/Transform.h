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

// A blue point into red canvas fractions: through the blue scale, skew and rotation into the
// common frame, the offset, and back out through the inverse of the red map.
inline void MapBlueToRed(const TransformTerms& t, double& x, double& y) {
    const double a = 0.5 + (x - 0.5) * t.sBH;
    const double b = 0.5 + (y - 0.5) * t.sBV;
    const double a1 = a + (b - 0.5) * t.kBH;
    const double b1 = b + (a - 0.5) * t.kBV;
    const double X = 0.5 + t.cosB * (a1 - 0.5) + t.sinB * (b1 - 0.5);
    const double Y = 0.5 - t.sinB * (a1 - 0.5) + t.cosB * (b1 - 0.5);
    const double X1 = X + t.oX;
    const double Y1 = Y + t.oY;
    const double U = 0.5 + t.cosR * (X1 - 0.5) + t.sinR * (Y1 - 0.5);
    const double V = 0.5 - t.sinR * (X1 - 0.5) + t.cosR * (Y1 - 0.5);
    const double D = 1 - t.kRH * t.kRV;
    const double u = (U - V * t.kRH - 0.5 * t.kRV * t.kRH + 0.5 * t.kRH) / D;
    const double w = (V - U * t.kRV - 0.5 * t.kRV * t.kRH + 0.5 * t.kRV) / D;
    x = 0.5 + (u - 0.5) / t.sRH;
    y = 0.5 + (w - 0.5) / t.sRV;
}

// A red point into blue canvas fractions: the exact reverse road.
inline void MapRedToBlue(const TransformTerms& t, double& x, double& y) {
    const double a = 0.5 + (x - 0.5) * t.sRH;
    const double b = 0.5 + (y - 0.5) * t.sRV;
    const double a1 = a + (b - 0.5) * t.kRH;
    const double b1 = b + (a - 0.5) * t.kRV;
    const double X = 0.5 + t.cosR * (a1 - 0.5) - t.sinR * (b1 - 0.5);
    const double Y = 0.5 + t.sinR * (a1 - 0.5) + t.cosR * (b1 - 0.5);
    const double X1 = X - t.oX;
    const double Y1 = Y - t.oY;
    const double U = 0.5 + t.cosB * (X1 - 0.5) - t.sinB * (Y1 - 0.5);
    const double V = 0.5 + t.sinB * (X1 - 0.5) + t.cosB * (Y1 - 0.5);
    const double D = 1 - t.kBH * t.kBV;
    const double u = (U - V * t.kBH - 0.5 * t.kBV * t.kBH + 0.5 * t.kBH) / D;
    const double w = (V - U * t.kBV - 0.5 * t.kBV * t.kBH + 0.5 * t.kBV) / D;
    x = 0.5 + (u - 0.5) / t.sBH;
    y = 0.5 + (w - 0.5) / t.sBV;
}

// Maps (x, y) in place with precomputed terms; see AnyShift for the meaning of side.
void MapPoint(const TransformTerms& t, double& x, double& y, int side);

// Maps a canvas fraction of image `side` into the other image under vector v. A vector whose
// length is not 12 is reported as "error in anyshift"; a longer one is then used by its first
// twelve entries, a shorter one cannot be evaluated and leaves the point unchanged.
// apply = false leaves the point unchanged.
void AnyShift(std::span<const double> v, double& x, double& y, int side, bool apply);

}  // namespace geometry
