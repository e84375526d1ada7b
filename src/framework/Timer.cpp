#include "framework/Timer.h"

namespace framework {

// Makes the QTimer single-shot and calls onAction, when one is set, each time it runs out.
Timer::Timer() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (onAction) onAction();
    });
}

}  // namespace framework
