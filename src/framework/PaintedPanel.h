#pragma once
#include <QWidget>
#include <functional>

#include "framework/Graphics.h"

namespace framework {

// A window's content area with a paint handler of its own, drawn beneath the controls.
class PaintedPanel : public QWidget {
    Q_OBJECT
public:
    explicit PaintedPanel(QWidget* parent = nullptr) : QWidget(parent) {}

    std::function<void(Graphics&)> onPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace framework
