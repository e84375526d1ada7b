#pragma once
#include <QLabel>
#include <QTimer>

namespace framework {

// A short message floating over the bottom of a widget that goes away by itself. It sits above
// the widget's children and is placed by hand, so it never moves the controls around it.
class TransientNotice : public QLabel {
    Q_OBJECT
public:
    explicit TransientNotice(QWidget* parent);
    void showMessage(const QString& text, int milliseconds = 4000);
    // Hidden at once (before the window is drawn into a picture, for example).
    void dismiss();

private:
    QTimer timer_;
};

}  // namespace framework
