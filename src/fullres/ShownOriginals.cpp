#include "fullres/ShownOriginals.h"

#include <algorithm>

namespace fullres {

ShownOriginals::ShownOriginals(Opener opener) : opener_(std::move(opener)) {}

ShownOriginals::~ShownOriginals() {
    for (Side& s : sides_)
        if (s.read.thread.joinable()) s.read.thread.join();
    for (Read& read : earlier_) read.thread.join();
}

std::shared_ptr<OriginalPixels> ShownOriginals::of(int side, const QString& path, const geometry::Orientation& orientation,
                                                   int width, int height, bool* started) {
    if (started) *started = false;
    Side& s = sides_[side];
    if (s.path == path && s.orientation == orientation) return s.failed ? nullptr : s.pixels;
    // Another image is shown now: its read goes on aside, nobody waits for it.
    if (s.read.thread.joinable()) earlier_.push_back(std::move(s.read));
    letGoOfFinishedReads();
    s.path = path;
    s.orientation = orientation;
    s.pixels = opener_ ? opener_(path, orientation) : nullptr;
    s.failed = !s.pixels || s.pixels->width() != width || s.pixels->height() != height;
    if (s.failed) return nullptr;
    // Reading a JPEG or PNG whole takes a while for a large one.
    auto over = std::make_shared<std::atomic<bool>>(false);
    s.read = {std::thread([pixels = s.pixels, over] {
                  pixels->prepare();
                  *over = true;
              }),
              over};
    if (started) *started = true;
    return s.pixels;
}

bool ShownOriginals::reading() const {
    return std::any_of(sides_.begin(), sides_.end(), [](const Side& s) {
        return s.pixels && !s.pixels->ready() && s.pixels->error().isEmpty();
    });
}

void ShownOriginals::wait() {
    for (Side& s : sides_)
        if (s.read.thread.joinable()) s.read.thread.join();
}

void ShownOriginals::letGoOfFinishedReads() {
    // Joining a read that is over costs nothing; those still reading stay for later.
    for (auto it = earlier_.begin(); it != earlier_.end();) {
        if (!it->over->load()) {
            ++it;
            continue;
        }
        it->thread.join();
        it = earlier_.erase(it);
    }
}

}  // namespace fullres
