#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

namespace tools {

// The small tool window of the canvases' views: the overlay's opacity and the residual arrows'
// magnification. It reports the values; the main window shows them.
class ViewWindow : public QWidget {
    Q_OBJECT
public:
    explicit ViewWindow(QWidget* parent);

    int opacityPercent() const;        // 0 to 100, at first 50
    int magnification() const;         // 1 to 50, at first 10
    void setOpacityPercent(int value);
    void setMagnification(int value);
    QSlider* opacitySlider() const { return opacity_; }
    QSlider* magnificationSlider() const { return magnification_; }

    std::function<void()> onChanged;

private:
    QSlider* opacity_;
    QSlider* magnification_;
    QLabel* opacityText_;
    QLabel* magnificationText_;
};

}  // namespace tools
