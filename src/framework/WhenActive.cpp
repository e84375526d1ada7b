/*
 * Checks the window at once and then every 50 ms through chained single-shot timers, until it is
 * visible and active or 20 retries have passed. `then` runs exactly once in either case.
 */
#include "framework/WhenActive.h"

#include <QTimer>
#include <QWidget>

namespace framework {

namespace {
void Try(QWidget* window, std::function<void()> then, int triesLeft) {
    if ((window->isVisible() && window->isActiveWindow()) || triesLeft <= 0) {
        then();
        return;
    }
    // The window is the timer's context, so if it is deleted first the pending retry is dropped
    // and `then` never runs.
    QTimer::singleShot(50, window, [window, then = std::move(then), triesLeft]() mutable {
        Try(window, std::move(then), triesLeft - 1);
    });
}
}  // namespace

void WhenShownAndActive(QWidget* window, std::function<void()> then) { Try(window, std::move(then), 20); }

}  // namespace framework
