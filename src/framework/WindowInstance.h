#pragma once
#include <QPointer>
#include <QWidget>

namespace framework {

// The single implicit instance of a window class: the first request creates it, later requests
// return it, and after it has been closed (and deleted) the next request creates a new one.
// Windows made this way are deleted when closed.
template <class W>
class WindowInstance {
public:
    W& get() {
        if (!window_) {
            window_ = new W;
            window_->setAttribute(Qt::WA_DeleteOnClose);
        }
        return *window_;
    }
    bool exists() const { return !window_.isNull(); }

private:
    QPointer<W> window_;
};

}  // namespace framework
