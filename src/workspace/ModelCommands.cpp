#include <QLabel>
#include <QLineEdit>

#include "framework/Platform.h"
#include "geometry/ChosenModel.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// The transform model: chosen from Tools › Transform Model, fitted to the pairs in use, and shown
// in the menu, the parameter fields (greyed while another model maps) and the fit-result line.

namespace {

struct ModelItem {
    const char* name;
    std::optional<geometry::ModelKind> kind;
};
constexpr ModelItem ModelItems[] = {
    {"ToolsModelParameters", std::nullopt},
    {"ToolsModelSimilarity", geometry::ModelKind::Similarity},
    {"ToolsModelAffine", geometry::ModelKind::Affine},
    {"ToolsModelProjective", geometry::ModelKind::Projective},
    {"ToolsModelPolynomial2", geometry::ModelKind::Polynomial2},
    {"ToolsModelPolynomial3", geometry::ModelKind::Polynomial3},
    {"ToolsModelSpline", geometry::ModelKind::ThinPlateSpline},
};

}  // namespace

void WindowOverlay::addModelHandlers() {
    for (const ModelItem& item : ModelItems)
        menuBar_->setWindowHandler(item.name, [this, kind = item.kind] { chooseModel(kind); });
    menuBar_->setWindowHandler("ToolsModelSmoothing", [this] { askSplineSmoothing(); });
}

void WindowOverlay::askSplineSmoothing() {
    geometry::ChosenModel& model = components_->model;
    const std::optional<double> factor = framework::Platform().askNumber(
        this,
        {QStringLiteral("Smoothing of the thin-plate spline:"),
         QStringLiteral("0 passes through every pair; larger factors let the spline pass beside pairs placed "
                        "less exactly, and bend less.")},
        model.smoothing, 0, 1000, 4);
    if (!factor || *factor == model.smoothing) return;
    model.smoothing = *factor;
    showModelChoice();
    if (model.kind == geometry::ModelKind::ThinPlateSpline) {
        fitChosenModel();
        refreshPairsWindow();
        updateMagnifier();
    } else {
        noteChange();
    }
    components_->editing.endStep();
}

void WindowOverlay::chooseModel(std::optional<geometry::ModelKind> kind) {
    geometry::ChosenModel& model = components_->model;
    if (model.kind == kind) return showModelChoice();
    // Fitted before it is chosen: a model the pairs in use refuse is not chosen, the map in force
    // stays, and why is said.
    geometry::ChosenModel tried{kind, model.smoothing, std::nullopt};
    const interaction::UsedPairs used = Points.usedPairs();
    if (const std::string problem = kind && !used.index.empty() ? geometry::Refit(tried, used.view()) : std::string();
        !problem.empty()) {
        showModelChoice();
        framework::Platform().messageBox(QStringLiteral("%1 was not chosen: %2. The transform stays as it was.")
                                             .arg(geometry::ModelName(*kind), QString::fromStdString(problem)));
        return;
    }
    model = std::move(tried);
    showModelChoice();
    if (kind) {
        fitChosenModel(true);
    } else if (menuBar_->checked("ImageAutoFit") && Points.usedCount() > 0) {
        // The twelve parameters fitted to the pairs, as a release would: pairs placed while the
        // other model mapped were never fitted with them.
        ST[12]->setText("");
        ST[12]->setToolTip("");
        FindAlignment();
    } else {
        // The twelve parameters map again, as their fields have kept them.
        ST[12]->setText("");
        ST[12]->setToolTip("");
        transformShown();
    }
    refreshPairsWindow();
    updateMagnifier();
    components_->editing.endStep();
}

void WindowOverlay::showModelChoice() {
    const geometry::ChosenModel& model = components_->model;
    for (const ModelItem& item : ModelItems) menuBar_->setChecked(item.name, item.kind == model.kind);
    menuBar_->item("ToolsModelSmoothing")->setText(
        model.smoothing > 0 ? QStringLiteral("Spline Smoothing (%1)…").arg(model.smoothing) : QStringLiteral("Spline Smoothing…"));
    // The fields are the transform only while no other model is chosen; they keep their values.
    for (QLineEdit* field : EF) field->setEnabled(!model.kind);
}
