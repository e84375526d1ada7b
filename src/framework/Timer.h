#pragma once
#include <QTimer>
#include <functional>

namespace framework {

// A timer that is off or counting down once; restarting it while it counts starts the full
// period again.
class Timer {
public:
    Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setPeriod(int milliseconds) { timer_.setInterval(milliseconds); }
    int period() const { return timer_.interval(); }
    // Single-shot mode, restarted with the full period.
    void reset() { timer_.start(); }
    void off() { timer_.stop(); }
    bool isCounting() const { return timer_.isActive(); }

    std::function<void()> onAction;

private:
    QTimer timer_;
};

}  // namespace framework
