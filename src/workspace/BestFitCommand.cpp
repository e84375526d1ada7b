#include <QLabel>
#include <QLineEdit>

#include "framework/Numbers.h"
#include "geometry/BestFit.h"
#include "geometry/PreciseFit.h"
#include "geometry/Transform.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

void WindowOverlay::FindAlignment() {
    if (components_->model.kind) return fitChosenModel();
    // Only the pairs in use take part; their number sets how much of the transform is fitted.
    const interaction::UsedPairs used = Points.usedPairs();
    geometry::FitResult fit = geometry::FitAlignment(used.view());
    if (fit.sweeps && menuBar_->checked("ToolsPreciseFit")) fit.parameters = geometry::PolishFit(used.view(), fit.parameters);
    if (fit.sweeps) ST[12]->setText(QString::number(*fit.sweeps));
    showParameters(fit.parameters);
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

