#pragma once
#include <array>
#include <string>
#include <vector>

#include "geometry/AlignmentPairs.h"
#include "geometry/Mapping.h"

namespace geometry {

// The kinds of transform that can be fitted to the pairs besides the twelve parameters, from the
// plainest to the richest. Each maps blue canvas fractions to red ones; all are fitted by least
// squares (the spline interpolates, or smooths with its factor).
enum class ModelKind {
    Offset,           // a shift (1 pair)
    Similarity,       // a turn, one scale and a shift (2 pairs)
    Affine,           // any linear map and a shift (3 pairs)
    Projective,       // a plane seen from another point (4 pairs)
    Polynomial2,      // second order in x and y (6 pairs)
    Polynomial3,      // third order (10 pairs)
    ThinPlateSpline,  // the smoothest warp through the pairs, with an affine part (3 pairs)
};

// The most pairs a thin-plate spline is fitted to: its system grows with their square (2,000
// pairs: 32 MB a matrix and a quarter of a second a fit); more are refused with the reason.
inline constexpr int MostSplinePairs = 2000;

// The fewest pairs that determine a model.
int FewestPairs(ModelKind kind);
// The independent parameters a model fitted to `pairs` pairs determines (the spline: two per pair,
// as it passes through each).
int FittedParameters(ModelKind kind, int pairs);
// Its name for the user ("Projective", "Polynomial, 2nd Order", ...).
const char* ModelName(ModelKind kind);

// A model fitted to pairs: the map both ways, or why there is none.
struct ModelFit {
    ModelKind kind = ModelKind::Offset;  // the model fitted: the one asked for, or the richest the
                                         // pairs determine below it
    SharedMapping mapping;               // null: refused, `problem` says why
    std::string problem;
    std::vector<double> coefficients;    // what describes the fitted map (see Describe)
};

// Fits `asked` to the pairs (blue to red, canvas fractions). With fewer pairs than it needs, the
// richest model they determine is fitted instead (offset, similarity, affine, projective, ...).
// Refused, with the problem named: no pairs, two pairs sharing a point where distinct points are
// needed, all points on a line (affine and richer), three of four on a line (projective), points
// that do not determine a polynomial of that order. `smoothing` is the spline's factor (0:
// through every pair).
ModelFit FitModel(ModelKind asked, const AlignmentPairs& pairs, double smoothing = 0);

// A fitted model's map in words (the projective matrix, the polynomial coefficients, the spline's
// control points and bending energy); empty for the twelve parameters.
std::string Describe(const Mapping& mapping);
// The numbers that fix a fitted model's map (its normalisation and coefficients); empty for the
// twelve parameters.
std::vector<double> CoefficientsOf(const Mapping& mapping);

// For each pair, how far its red point lies from where the model fitted to all the other pairs
// puts its blue point (canvas fractions); NaN where the others determine no such model. In
// closed form for the linear fits (offset, similarity, affine, polynomials) and the spline,
// by refitting for the projective map.
std::vector<double> LeaveOneOut(ModelKind kind, const AlignmentPairs& pairs, double smoothing = 0);

}  // namespace geometry
