#include <QLabel>
#include <QLineEdit>

#include "framework/Numbers.h"
#include "geometry/Parameters.h"
#include "workspace/WindowOverlay.h"

namespace {
QString FormatParameter(double value) {
    return QString::fromStdString(framework::Format(value, "0.0"));
}
}  // namespace

void WindowOverlay::TP_Change() {
    CVbr[0]->refresh();
    CVbr[1]->refresh();
}

void WindowOverlay::EF_Open(int index) { EFvalue[index] = framework::Val(EF[index]->text().toStdString()); }

void WindowOverlay::EF_TextChange(int index) {
    if (OKtoActOnEFchanges) EFtimer[index].reset();
}

void WindowOverlay::EFtimer_Action(int index) {
    EFtimer[index].off();
    EFvalue[index] = framework::Val(EF[index]->text().toStdString());
    for (int side = 0; side < 2; ++side) {
        DrawBackground(side);
        CVbr[side]->refresh();
    }
    noteChange();
    commitPairStep();
}

void WindowOverlay::ResetParameters() {
    OKtoActOnEFchanges = false;
    EFvalue = geometry::DefaultParameters;
    for (int i = 0; i < 12; ++i) EF[i]->setText(FormatParameter(EFvalue[i]));
    OKtoActOnEFchanges = true;
    for (int side = 0; side < 2; ++side) {
        DrawBackground(side);
        CVbr[side]->refresh();
    }
    ST[12]->setText("");
}

void WindowOverlay::POPbr_Change(int side) {
    DrawBackground(side);
    CVbr[side]->refresh();
}

void WindowOverlay::PBcalc_Action() {
    FindAlignment();
    commitPairStep();
}
