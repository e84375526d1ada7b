#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include "geometry/AlignmentPairs.h"
#include "geometry/ImagePixels.h"
#include "geometry/Mapping.h"
#include "geometry/TransformModels.h"

namespace analysis {

// How well the current transform brings each pair together, and the transform in plain words:
// what the pairs table shows.

enum class Grade { Good, Fair, Poor };  // green (at most 1 canvas pixel), amber, red (5 or more)
inline constexpr double GoodResidual = 1.0, PoorResidual = 5.0;  // canvas pixels

struct PairFigures {
    bool used = true;
    bool needsAttention = false;
    // The distance between the red point and the blue point mapped into red, in canvas pixels
    // and in the red image's own pixels (NaN without a red image).
    double residualCanvas = 0, residualImage = 0;
    // How far the red point lies from where a least-squares affine fit of the other used pairs
    // puts it (for a pair not used, of all used pairs); NaN where that fit is not determined.
    double leaveOneOutCanvas = 0, leaveOneOutImage = 0;
    Grade grade = Grade::Good;
    // Far from where the others put it, for their scatter and its place (an externally
    // studentised residual of 4 or more, its scatter at least half a canvas pixel, and over a
    // canvas pixel away); with five used pairs or more.
    bool suspect = false;
};

// The transform from blue image pixels to red image pixels (canvas pixels when a side has no
// image), x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5], and its parts: a rotation
// (positive clockwise on the screen, y growing downward) after a scale along each axis and a
// shear of x by y.
struct TransformSummary {
    bool affine = true;  // false: the transform is no affine map, and what follows is the identity's
    std::array<double, 6> matrix{1, 0, 0, 0, 1, 0};
    bool inImagePixels = false;
    double rotationDegrees = 0;
    double scaleX = 100, scaleY = 100;  // percent
    double shear = 0;
    double shiftX = 0, shiftY = 0;
};

// One model's leave-one-out RMS over the used pairs (canvas pixels), for comparing models.
struct ModelScore {
    geometry::ModelKind kind;
    double leaveOneOutRms = 0;
};

struct FitReport {
    std::vector<PairFigures> pairs;
    int usedCount = 0;
    int fittedParameters = 0;  // independent parameters the fit determines: 0, 2, 4 or 6
    double rmsCanvas = 0, rmsImage = 0;
    // sqrt(sum of squared residuals / (2 x pairs used - parameters fitted)); NaN without
    // degrees of freedom.
    double meanErrorCanvas = 0, meanErrorImage = 0;
    TransformSummary transform;
    // With a transform model: its name and the fitted map in words.
    std::string modelName, description;
    bool interpolates = false;  // the spline: residuals zero by construction
    // When asked for: each model the used pairs determine with a pair to spare, plainest first,
    // and the index of the one they support (-1: none; see ModelAdvice), the richer models they
    // are too few to tell, and how many of them the spline's figure took when it took some.
    std::vector<ModelScore> models;
    int supportedModel = -1;
    std::vector<geometry::ModelKind> tooFewToTell;
    int splineSampled = 0;
};

struct AnalysisInput {
    geometry::AlignmentPairs pairs;              // every pair, in canvas fractions
    std::span<const bool> used;                  // per pair; empty: all used
    std::span<const bool> needsAttention;        // per pair; empty: none
    geometry::SharedMapping mapping = geometry::IdentityMapping();  // the current transform
    int canvasSize = 256;
    std::array<geometry::ImageFrame, 2> frames{};  // invalid where a side has no image
    // The model `mapping` was fitted as (none: the twelve parameters), which sets the parameters
    // fitted and the leave-one-out fit, and its spline smoothing.
    std::optional<geometry::ModelKind> model;
    double smoothing = 0;
    bool compareModels = false;  // fill FitReport::models (a fit of every model: on demand)
    // Only what follows a drag at once: the residuals and the transform (leave-one-out errors
    // NaN, nothing suspect, no models compared).
    bool residualsOnly = false;
};

FitReport Analyse(const AnalysisInput& input);

// An AnalysisInput holding what it refers to, so that it can be kept and handed to another
// thread. Moved, not copied: its spans point into its own columns.
struct OwnedAnalysisInput {
    std::array<std::vector<double>, 4> pairs;  // blue x, blue y, red x, red y
    std::unique_ptr<bool[]> used, needsAttention;
    AnalysisInput input;

    OwnedAnalysisInput() = default;
    OwnedAnalysisInput(OwnedAnalysisInput&&) = default;
    OwnedAnalysisInput& operator=(OwnedAnalysisInput&&) = default;
    // The pairs copied, `used` and `needsAttention` made for `count` pairs (set them), the rest of
    // `input` left to the caller.
    OwnedAnalysisInput(const geometry::AlignmentPairs& from, std::size_t count);
};

}  // namespace analysis
