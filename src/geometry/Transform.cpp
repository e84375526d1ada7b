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
        MapBlueToRed(t, x, y);
    } else {
        MapRedToBlue(t, x, y);
    }
}

void AnyShift(std::span<const double> v, double& x, double& y, int side, bool apply) {
    if (v.size() != ParameterCount) ShowMessage("error in anyshift");
    if (!apply || v.size() < ParameterCount) return;
    MapPoint(TransformTerms::From(v.data()), x, y, side);
}

}  // namespace geometry
