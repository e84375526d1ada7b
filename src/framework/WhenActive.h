#pragma once
#include <functional>

class QWidget;

namespace framework {

// Runs `then` once `window` is shown and active, so that a question it asks leaves the keyboard
// with the window when answered; after a second if the system never makes it active.
void WhenShownAndActive(QWidget* window, std::function<void()> then);

}  // namespace framework
