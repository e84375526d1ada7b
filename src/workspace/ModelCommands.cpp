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
    model = {kind, model.smoothing, std::nullopt};
    showModelChoice();
    if (kind) {
        fitChosenModel();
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

void WindowOverlay::fitChosenModel() {
    geometry::ChosenModel& model = components_->model;
    const interaction::UsedPairs used = Points.usedPairs();
    const char* chosen = geometry::ModelName(*model.kind);
    if (used.index.empty()) {
        model.fit.reset();  // nothing to fit: the parameters map until pairs are placed
        ST[12]->setText(QStringLiteral("%1: no pairs to fit").arg(chosen));
    } else if (const std::string problem = geometry::Refit(model, used.view()); !problem.empty()) {
        ST[12]->setText(QStringLiteral("%1 not fitted: %2").arg(chosen, QString::fromStdString(problem)));
    } else if (model.fit->kind != *model.kind) {
        ST[12]->setText(QStringLiteral("%1 (%2 needs %3 pairs)")
                            .arg(geometry::ModelName(model.fit->kind), chosen)
                            .arg(geometry::FewestPairs(*model.kind)));
    } else {
        ST[12]->setText(QString::fromUtf8(chosen));
    }
    ST[12]->setToolTip(ST[12]->text());
    transformShown();
}
