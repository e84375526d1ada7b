/*
 * Builds the TransformTerms for a parameter vector and maps canvas points through them in either
 * direction. From fills every term by calling update once per entry, so both paths share one
 * formula per entry. MapPoint chooses the direction from the side, and AnyShift rebuilds the terms
 * on each call before mapping.
 */
#include "geometry/Transform.h"

#include <algorithm>
#include <cmath>

#include "geometry/Diagnostics.h"

namespace geometry {
namespace {

constexpr double Pi = 3.141592653589793;

// A scale entry of 0 acts as 100 percent, so no scale ever divides by zero.
double ScaleTerm(double entry) {
    // Entries are percentages: 50 gives a factor of 0.5, and 0 gives 1.
    const double s = entry / 100;
    return s == 0.0 ? 1.0 : s;
}

// Skews are clamped to +-100 and divided by 105, which keeps every skew determinant above 0.09.
double SkewTerm(double entry) { return std::max(-100.0, std::min(100.0, entry)) / 105; }

}  // namespace

TransformTerms TransformTerms::From(const double* v) {
    TransformTerms t;
    for (int entry = 0; entry < ParameterCount; ++entry) t.update(v, entry);
    return t;
}

void TransformTerms::update(const double* v, int entry) {
    switch (entry) {
    case OffsetV: oX = v[OffsetV] / 100; break;
    case OffsetH: oY = v[OffsetH] / 100; break;
    case BRotate: {
        // Degrees to radians: an entry of 90 gives π/2, so cos is about 0 and sin is 1.
        const double thetaB = v[BRotate] * Pi / 180;
        cosB = std::cos(thetaB);
        sinB = std::sin(thetaB);
        break;
    }
    case RRotate: {
        const double thetaR = v[RRotate] * Pi / 180;
        cosR = std::cos(thetaR);
        sinR = std::sin(thetaR);
        break;
    }
    case BScaleH: sBH = ScaleTerm(v[BScaleH]); break;
    case BScaleV: sBV = ScaleTerm(v[BScaleV]); break;
    case RScaleH: sRH = ScaleTerm(v[RScaleH]); break;
    case RScaleV: sRV = ScaleTerm(v[RScaleV]); break;
    case BSkewH: kBH = SkewTerm(v[BSkewH]); break;
    case RSkewH: kRH = SkewTerm(v[RSkewH]); break;
    case BSkewV: kBV = SkewTerm(v[BSkewV]); break;
    case RSkewV: kRV = SkewTerm(v[RSkewV]); break;
    // An index outside the listed entries leaves every term as it was.
    default: break;
    }
}

void MapPoint(const TransformTerms& t, double& x, double& y, int side) {
    // Only BlueSide maps blue to red; every other value takes the red-to-blue path.
    if (side == BlueSide) {
        MapBlueToRed(t, x, y);
    } else {
        MapRedToBlue(t, x, y);
    }
}

void AnyShift(std::span<const double> v, double& x, double& y, int side, bool apply) {
    if (v.size() != ParameterCount) ShowMessage("error in anyshift");
    if (!apply || v.size() < ParameterCount) return;
    // The terms, including four sines and cosines, are derived again on every call; to map many
    // points under one vector, build them once with From and call MapPoint.
    MapPoint(TransformTerms::From(v.data()), x, y, side);
}

}  // namespace geometry
