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
    // The same terms after entry `entry` of v changed: only what that entry enters is derived
    // again, by the same formula, so the result equals From(v).
    void update(const double* v, int entry);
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
// The red-to-blue road in its seven stages, each a function of the stage before, so that the
// fit's objective can keep a stage's results while only a later stage's parameters change. The
// divisions of the last two stages go through `Divide`, which must give the correctly rounded
// quotient.
struct ExactDivision {
    [[gnu::always_inline]] double operator()(double a, double b) const { return a / b; }
};
namespace stage {
[[gnu::always_inline]] inline void RedScale(const TransformTerms& t, double& x, double& y) {  // R Scale H, R Scale V
    const double a = 0.5 + (x - 0.5) * t.sRH;
    const double b = 0.5 + (y - 0.5) * t.sRV;
    x = a, y = b;
}
[[gnu::always_inline]] inline void RedSkew(const TransformTerms& t, double& a, double& b) {  // R Skew H, R Skew V
    const double a1 = a + (b - 0.5) * t.kRH;
    const double b1 = b + (a - 0.5) * t.kRV;
    a = a1, b = b1;
}
[[gnu::always_inline]] inline void RedRotation(const TransformTerms& t, double& a1, double& b1) {  // R Rotate
    const double X = 0.5 + t.cosR * (a1 - 0.5) - t.sinR * (b1 - 0.5);
    const double Y = 0.5 + t.sinR * (a1 - 0.5) + t.cosR * (b1 - 0.5);
    a1 = X, b1 = Y;
}
[[gnu::always_inline]] inline void Offset(const TransformTerms& t, double& X, double& Y) {  // Offset V, Offset H
    X = X - t.oX;
    Y = Y - t.oY;
}
[[gnu::always_inline]] inline void BlueRotation(const TransformTerms& t, double& X1, double& Y1) {  // B Rotate
    const double U = 0.5 + t.cosB * (X1 - 0.5) - t.sinB * (Y1 - 0.5);
    const double V = 0.5 + t.sinB * (X1 - 0.5) + t.cosB * (Y1 - 0.5);
    X1 = U, Y1 = V;
}
template <typename Divide = ExactDivision>
[[gnu::always_inline]] inline void BlueSkew(const TransformTerms& t, double& U, double& V, Divide divide = {}) {  // B Skew H, B Skew V
    const double D = 1 - t.kBH * t.kBV;
    const double u = divide(U - V * t.kBH - 0.5 * t.kBV * t.kBH + 0.5 * t.kBH, D);
    const double w = divide(V - U * t.kBV - 0.5 * t.kBV * t.kBH + 0.5 * t.kBV, D);
    U = u, V = w;
}
template <typename Divide = ExactDivision>
[[gnu::always_inline]] inline double BlueScaleX(const TransformTerms& t, double u, Divide divide = {}) {  // B Scale H
    return 0.5 + divide(u - 0.5, t.sBH);
}
template <typename Divide = ExactDivision>
[[gnu::always_inline]] inline double BlueScaleY(const TransformTerms& t, double w, Divide divide = {}) {  // B Scale V
    return 0.5 + divide(w - 0.5, t.sBV);
}
}  // namespace stage

[[gnu::always_inline]] inline void MapRedToBlue(const TransformTerms& t, double& x, double& y) {
    stage::RedScale(t, x, y);
    stage::RedSkew(t, x, y);
    stage::RedRotation(t, x, y);
    stage::Offset(t, x, y);
    stage::BlueRotation(t, x, y);
    stage::BlueSkew(t, x, y);
    x = stage::BlueScaleX(t, x);
    y = stage::BlueScaleY(t, y);
}

// Maps (x, y) in place with precomputed terms; see AnyShift for the meaning of side.
void MapPoint(const TransformTerms& t, double& x, double& y, int side);

// Maps a canvas fraction of image `side` into the other image under vector v. A vector whose
// length is not 12 is reported as "error in anyshift"; a longer one is then used by its first
// twelve entries, a shorter one cannot be evaluated and leaves the point unchanged.
// apply = false leaves the point unchanged.
void AnyShift(std::span<const double> v, double& x, double& y, int side, bool apply);

}  // namespace geometry
