#include <QLabel>
#include <QLineEdit>

#include "framework/Numbers.h"
#include "geometry/BestFit.h"
#include "geometry/Transform.h"
#include "workspace/WindowOverlay.h"

void WindowOverlay::ShiftPoint(double& x, double& y, int side, bool apply) const {
    geometry::AnyShift(EFvalue, x, y, side, apply);
}

void WindowOverlay::FindAlignment() {
    const geometry::AlignmentPairs pairs = Points.view();
    const geometry::FitResult fit = geometry::FitAlignment(pairs);
    if (fit.sweeps) ST[12]->setText(QString::number(*fit.sweeps));

    OKtoActOnEFchanges = false;
    for (int i = 0; i < 12; ++i) {
        EFvalue[i] = fit.parameters[i];
        EF[i]->setText(QString::fromStdString(framework::Format(EFvalue[i], "0.0")));
    }
    OKtoActOnEFchanges = true;

    DrawBackground(0);
    DrawBackground(1);
    CVbr[0]->refresh();
    CVbr[1]->refresh();
    noteChange();
}
