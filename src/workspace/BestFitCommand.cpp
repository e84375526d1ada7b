#include <QLabel>
#include <QLineEdit>
#include <utility>

#include "framework/Numbers.h"
#include "geometry/BestFit.h"
#include "geometry/ChosenModel.h"
#include "geometry/PreciseFit.h"
#include "geometry/Transform.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

void WindowOverlay::FindAlignment() {
    if (components_->model.kind) return fitChosenModel();
    // Only the pairs in use take part; their number sets how much of the transform is fitted.
    const interaction::UsedPairs used = Points.usedPairs();
    geometry::FitResult fit = geometry::FitAlignment(used.view());
    // Polished when asked for, and once when pairs were accepted in bulk (the search alone stops
    // short of their optimum: an RMS of 6 px where it is 0.6 on hundreds of exact pairs).
    const bool polish = menuBar_->checked("ToolsPreciseFit") || std::exchange(components_->polishNextFit, false);
    if (fit.sweeps && polish) fit.parameters = geometry::PolishFit(used.view(), fit.parameters);
    if (fit.sweeps) ST[12]->setText(QString::number(*fit.sweeps));
    showParameters(fit.parameters);
}

// The chosen model fitted to the pairs in use (unless `fitted` to them already), said in the fit
// line.
void WindowOverlay::fitChosenModel(bool fitted) {
    geometry::ChosenModel& model = components_->model;
    const interaction::UsedPairs used = Points.usedPairs();
    const char* chosen = geometry::ModelName(*model.kind);
    if (used.index.empty()) {
        model.fit.reset();  // nothing to fit: the parameters map until pairs are placed
        ST[12]->setText(QStringLiteral("%1: no pairs to fit").arg(chosen));
    } else if (const std::string problem = fitted ? std::string() : geometry::Refit(model, used.view());
               !problem.empty()) {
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

void WindowOverlay::showParameters(const geometry::ParameterVector& parameters) {
    OKtoActOnEFchanges = false;
    for (int i = 0; i < 12; ++i) {
        EFvalue[i] = parameters[i];
        EF[i]->setText(QString::fromStdString(framework::Format(EFvalue[i], "0.0")));
    }
    OKtoActOnEFchanges = true;
    transformShown();
}

