#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "geometry/AlignmentPairs.h"
#include "geometry/Mapping.h"
#include "geometry/TransformModels.h"

namespace geometry {

// A fitted model in force: the model fitted (the one chosen, or the richest its pairs determine
// below it) and the pairs it was fitted to, from which its map is made again bit for bit.
struct ModelInForce {
    ModelKind kind = ModelKind::Offset;
    std::array<std::vector<double>, 4> pairs;  // blue x, blue y, red x, red y
    SharedMapping mapping;
    AlignmentPairs view() const { return {pairs[0], pairs[1], pairs[2], pairs[3]}; }
};

// The transform model the user chose, and the fit of it in force. None chosen: the twelve
// parameters are the transform, as they always were.
struct ChosenModel {
    std::optional<ModelKind> kind;  // none: the twelve parameters
    double smoothing = 0;           // the spline's factor

    using Fit = ModelInForce;
    std::optional<Fit> fit;  // none until a fit of the chosen model succeeds

    // The transform the chosen model gives; null where the twelve parameters map.
    SharedMapping mapping() const { return kind && fit ? fit->mapping : nullptr; }

    friend bool operator==(const ChosenModel& a, const ChosenModel& b) {
        const bool sameFit = a.fit.has_value() == b.fit.has_value() &&
                             (!a.fit || (a.fit->kind == b.fit->kind && a.fit->pairs == b.fit->pairs));
        return a.kind == b.kind && a.smoothing == b.smoothing && sameFit;
    }
};

// Fits the chosen model to the pairs. On success the fit in force is the new one; when the pairs
// are refused the fit in force stays and the problem is returned (empty on success).
std::string Refit(ChosenModel& model, const AlignmentPairs& pairs);

// The fit in force made again from its recorded pairs (reading a file); when they do not give the
// model recorded, why (and the model is left as it was).
std::string Remake(ChosenModel& model, ModelKind fitted, std::array<std::vector<double>, 4> pairs);

// Names that files keep ("projective", "thinPlateSpline", ...), and the kind a name stands for.
const char* ModelKey(ModelKind kind);
std::optional<ModelKind> ModelOfKey(const std::string& key);

}  // namespace geometry
