/*
 * Fits the user's chosen transform model to the alignment pairs, keeps a copy of those pairs with
 * the fit so it can be rebuilt from a file, and maps model kinds to and from their file names. A
 * fit replaces the one in force only when it succeeds.
 */
#include "geometry/ChosenModel.h"

namespace geometry {

namespace {

// The kinds ModelOfKey searches, in this order.
constexpr ModelKind Kinds[] = {ModelKind::Offset,     ModelKind::Similarity,  ModelKind::Affine,
                               ModelKind::Projective, ModelKind::Polynomial2, ModelKind::Polynomial3,
                               ModelKind::ThinPlateSpline};

}  // namespace

std::string Refit(ChosenModel& model, const AlignmentPairs& pairs) {
    // No model chosen: nothing to fit, no problem.
    if (!model.kind) return {};
    ModelFit fit = FitModel(*model.kind, pairs, model.smoothing);
    if (!fit.mapping) return fit.problem;
    ChosenModel::Fit& in = model.fit.emplace();
    in.kind = fit.kind;
    // Copied out of the spans so the fit keeps the exact pairs it was fitted to.
    in.pairs = {std::vector<double>(pairs.blueX.begin(), pairs.blueX.end()),
                std::vector<double>(pairs.blueY.begin(), pairs.blueY.end()),
                std::vector<double>(pairs.redX.begin(), pairs.redX.end()),
                std::vector<double>(pairs.redY.begin(), pairs.redY.end())};
    in.mapping = std::move(fit.mapping);
    return {};
}

std::string Remake(ChosenModel& model, ModelKind fitted, std::array<std::vector<double>, 4> pairs) {
    ChosenModel::Fit in;
    in.pairs = std::move(pairs);
    // The fitted kind asked for directly: it is what those pairs gave when it was fitted.
    ModelFit fit = FitModel(fitted, in.view(), model.smoothing);
    if (!fit.mapping) return fit.problem;
    // A lower kind back means these pairs do not determine the kind recorded.
    if (fit.kind != fitted)
        return "they are fewer than the " + std::to_string(FewestPairs(fitted)) + " pairs it needs";
    in.kind = fitted;
    in.mapping = std::move(fit.mapping);
    // Built aside and assigned last, so any refusal above leaves the model untouched.
    model.fit = std::move(in);
    return {};
}

const char* ModelKey(ModelKind kind) {
    switch (kind) {
    case ModelKind::Offset: return "offset";
    case ModelKind::Similarity: return "similarity";
    case ModelKind::Affine: return "affine";
    case ModelKind::Projective: return "projective";
    case ModelKind::Polynomial2: return "polynomial2";
    case ModelKind::Polynomial3: return "polynomial3";
    case ModelKind::ThinPlateSpline: return "thinPlateSpline";
    }
    // Only for a value no case names.
    return "";
}

std::optional<ModelKind> ModelOfKey(const std::string& key) {
    for (ModelKind kind : Kinds)
        if (key == ModelKey(kind)) return kind;
    return std::nullopt;
}

}  // namespace geometry
