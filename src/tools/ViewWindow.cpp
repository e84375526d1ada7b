/*
 * Builds a tool window with two horizontal sliders, each beside a label showing its value: overlay
 * opacity from 0 to 100, starting at 50, and arrow magnification from 1 to 50, starting at 10. A
 * change to either slider, made by the user or through the setters, rewrites both labels and then
 * calls onChanged. The getters read the sliders, which hold all the state.
 */
#include "tools/ViewWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace tools {

ViewWindow::ViewWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Overlay and Residuals"));
    auto slider = [this](int low, int high, int value) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setRange(low, high);
        // Set before the connections are made, so construction calls no onChanged.
        s->setValue(value);
        s->setMinimumWidth(200);
        return s;
    };
    opacity_ = slider(0, 100, 50);
    magnification_ = slider(1, 50, 10);
    opacityText_ = new QLabel(this);
    magnificationText_ = new QLabel(this);
    auto row = [this](QSlider* s, QLabel* text) {
        auto* box = new QHBoxLayout;
        box->addWidget(s, 1);
        box->addWidget(text);
        return box;
    };
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Overlay opacity"), row(opacity_, opacityText_));
    form->addRow(QStringLiteral("Residual arrows"), row(magnification_, magnificationText_));
    auto changed = [this] {
        // Magnification 25, for example, reads "×25".
        opacityText_->setText(QStringLiteral("%1 %").arg(opacity_->value()));
        magnificationText_->setText(QStringLiteral("×%1").arg(magnification_->value()));
        if (onChanged) onChanged();
    };
    connect(opacity_, &QSlider::valueChanged, this, changed);
    connect(magnification_, &QSlider::valueChanged, this, changed);
    // Written directly because the initial slider values were set before `changed` was connected.
    opacityText_->setText(QStringLiteral("50 %"));
    magnificationText_->setText(QStringLiteral("×10"));
}

int ViewWindow::opacityPercent() const { return opacity_->value(); }
int ViewWindow::magnification() const { return magnification_->value(); }
// QSlider clamps values out of range and emits nothing when the value is unchanged, so onChanged
// then stays quiet.
void ViewWindow::setOpacityPercent(int value) { opacity_->setValue(value); }
void ViewWindow::setMagnification(int value) { magnification_->setValue(value); }

}  // namespace tools
