#pragma once
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "fullres/OriginalPixels.h"
#include "geometry/Orientation.h"

namespace fullres {

// The original pixels of the image each side shows, for the magnifier and the snap: opened on
// first use and read whole on a thread of their own, so that nothing waits for a large file;
// when a side shows another image, the earlier read goes on aside and is let go when done.
class ShownOriginals {
public:
    // Opens a file's pixels as shown (turns and mirror applied); null when it cannot be read.
    using Opener = std::function<std::shared_ptr<OriginalPixels>(const QString& path, const geometry::Orientation&)>;
    explicit ShownOriginals(Opener opener);
    ShownOriginals(const ShownOriginals&) = delete;
    ShownOriginals& operator=(const ShownOriginals&) = delete;
    ~ShownOriginals();  // waits for every read

    // The pixels of the image `path` shown on `side` as `orientation` at width x height pixels:
    // the same as before while that stays, else opened now and read aside (`started` set). Null
    // when the file cannot be read or its pixels are not the size shown (points would land in
    // the wrong place).
    std::shared_ptr<OriginalPixels> of(int side, const QString& path, const geometry::Orientation& orientation,
                                       int width, int height, bool* started = nullptr);
    // The file last asked for on `side` could not be read.
    bool failed(int side) const { return sides_[side].failed; }
    // A read of a shown image is still under way.
    bool reading() const;
    // Waits until the shown images' reads are done (tests, benchmarks).
    void wait();

private:
    // A read on a thread of its own, which says when it is over.
    struct Read {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> over;
    };
    struct Side {
        std::shared_ptr<OriginalPixels> pixels;
        QString path;
        geometry::Orientation orientation;
        bool failed = false;
        Read read;
    };
    Opener opener_;
    std::array<Side, 2> sides_;
    std::vector<Read> earlier_;  // reads of images no longer shown, joined once over
    void letGoOfFinishedReads();
};

}  // namespace fullres
