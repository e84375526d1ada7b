#include "geometry/Transform.h"

#include <algorithm>
#include <cmath>

#include "geometry/Diagnostics.h"

namespace geometry {
namespace {

constexpr double Pi = 3.141592653589793;

// A scale entry of 0 acts as 100 percent, so no scale ever divides by zero.
double ScaleTerm(double entry) {
    const double s = entry / 100;
    return s == 0.0 ? 1.0 : s;
}

// Skews are clamped to +-100 and divided by 105, which keeps every skew determinant above 0.09.
double SkewTerm(double entry) { return std::max(-100.0, std::min(100.0, entry)) / 105; }

}  // namespace

TransformTerms TransformTerms::From(const double* v) {
    TransformTerms t;
    t.oX = v[OffsetV] / 100;
    t.oY = v[OffsetH] / 100;
    const double thetaB = v[BRotate] * Pi / 180;
    const double thetaR = v[RRotate] * Pi / 180;
    t.cosB = std::cos(thetaB);
    t.sinB = std::sin(thetaB);
    t.cosR = std::cos(thetaR);
    t.sinR = std::sin(thetaR);
    t.sBH = ScaleTerm(v[BScaleH]);
    t.sBV = ScaleTerm(v[BScaleV]);
    t.sRH = ScaleTerm(v[RScaleH]);
    t.sRV = ScaleTerm(v[RScaleV]);
    t.kBH = SkewTerm(v[BSkewH]);
    t.kRH = SkewTerm(v[RSkewH]);
    t.kBV = SkewTerm(v[BSkewV]);
    t.kRV = SkewTerm(v[RSkewV]);
    return t;
}

void MapPoint(const TransformTerms& t, double& x, double& y, int side) {
    if (side == BlueSide) {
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
    } else {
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
}

void AnyShift(std::span<const double> v, double& x, double& y, int side, bool apply) {
    if (v.size() != ParameterCount) ShowMessage("error in anyshift");
    if (!apply || v.size() < ParameterCount) return;
    MapPoint(TransformTerms::From(v.data()), x, y, side);
}

}  // namespace geometry
