#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>

#include <cmath>

#include "framework/Numbers.h"
#include "geometry/Parameters.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"
#include "workspace/ParameterFieldLook.h"

namespace {
QString FormatParameter(double value) {
    return QString::fromStdString(framework::Format(value, "0.0"));
}

// A parameter field shows a refused value (pink, its tooltip saying the value kept), or not.
void ShowFieldRefused(QLineEdit* field, int index, double kept, bool refused) {
    field->setStyleSheet(FieldStyle(refused));
    field->setToolTip(refused ? QStringLiteral("Too large a number: the parameter stays %1. ").arg(FormatParameter(kept)) +
                                    FieldTip(index)
                              : FieldTip(index));
}
}  // namespace

void WindowOverlay::TP_Change() {
    CVbr[0]->refresh();
    CVbr[1]->refresh();
    UpdateModeMenu();
}

void WindowOverlay::UpdateModeMenu() {
    const int mode = TP ? TP->currentIndex() : 0;
    menuBar_->setChecked("ImageDefineAlignment", mode == 0);
    menuBar_->setChecked("ImageDrawLines", mode == 1);
    menuBar_->setChecked("ImageNavigate", mode == 2);
}

void WindowOverlay::EF_Open(int index) { EFvalue[index] = framework::Val(EF[index]->text().toStdString()); }

void WindowOverlay::EF_TextChange(int index) {
    if (OKtoActOnEFchanges) EFtimer[index].reset();
    else ShowFieldRefused(EF[index], index, EFvalue[index], false);  // the program wrote a value of its own
}

QString FieldStyle(bool refused) {
    // Disabled (while another model maps) the fields look it: black on white reads as editable.
    const QString disabled = QStringLiteral(" QLineEdit:disabled { color: #808080; background: #e8e8e8; }");
    return (refused ? QStringLiteral("QLineEdit { color: black; background: #ffc8c8; padding: 0px; }")
                    : QStringLiteral("QLineEdit { color: black; background: white; padding: 0px; }")) +
           disabled;
}

QString FieldTip(int index) {
    return QString::fromUtf8(geometry::ParameterUnits[index]) + QStringLiteral(". Return applies it at once.");
}

void WindowOverlay::EFtimer_Action(int index) {
    EFtimer[index].off();
    const double typed = framework::Val(EF[index]->text().toStdString());
    // A number beyond the range of a double (1e400) is no parameter: it stays as it was, and the
    // field says so, so that no saved file ever holds an infinity.
    const bool refused = !std::isfinite(typed);
    ShowFieldRefused(EF[index], index, EFvalue[index], refused);
    if (refused) return;
    EFvalue[index] = typed;
    for (int side = 0; side < 2; ++side) {
        DrawBackground(side);
        CVbr[side]->refresh();
    }
    noteChange();
    components_->editing.endStep();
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
    refreshPairsWindow();
}

void WindowOverlay::POPbr_Change(int side) {
    DrawBackground(side);
    CVbr[side]->refresh();
    // Another image shown: the pairs' pixels and figures change, and recovery keeps the choice.
    noteChange();
}

void WindowOverlay::PBcalc_Action() {
    FindAlignment();
    components_->editing.endStep();
}
