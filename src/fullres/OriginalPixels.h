#pragma once
#include <QImage>
#include <QRect>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "geometry/Orientation.h"

namespace fullres {

// An image's own pixels at full resolution, as the canvas shows it (turns and mirrors applied),
// read a rectangle at a time for the magnifier and the snap. Read through libvips from the file,
// or held whole when decoded elsewhere (PICT). Safe to use from several threads.
class OriginalPixels {
public:
    // Null, with `error` set, when libvips cannot read the file.
    static std::shared_ptr<OriginalPixels> Open(const QString& path, const geometry::Orientation& orientation,
                                                QString& error);
    // Pixels decoded elsewhere, already as shown.
    static std::shared_ptr<OriginalPixels> FromImage(const QImage& image);
    ~OriginalPixels();
    OriginalPixels(const OriginalPixels&) = delete;
    OriginalPixels& operator=(const OriginalPixels&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Most files can only be read from the start (JPEG, PNG): the first read decodes the whole
    // image, into memory or, for a large one, a temporary file. That takes long for a large
    // image, so it is done here, off the interface thread. False (with error()) on damage.
    bool prepare();
    bool ready() const { return ready_.load(); }
    QString error() const;

    // The pixels of `area`, in image pixels; what lies beyond the image is mid grey. 32 bits,
    // opaque (transparency shown over white, as on the canvas). Prepares first when needed.
    QImage region(const QRect& area);
    // The same as grey levels (Rec. 601 luma, 0 to 255), row after row into `out`, for matching.
    void grey(const QRect& area, float* out);
    // That as the reader the matching takes (left, top, width, height, out), holding the pixels.
    static std::function<void(int, int, int, int, float*)> GreyReader(std::shared_ptr<OriginalPixels> pixels) {
        return [pixels = std::move(pixels)](int left, int top, int width, int height, float* out) {
            pixels->grey(QRect(left, top, width, height), out);
        };
    }

private:
    OriginalPixels() = default;
    struct Vips;
    std::unique_ptr<Vips> vips_;
    QImage whole_;
    int width_ = 0, height_ = 0;
    std::atomic<bool> ready_{false};
    mutable std::mutex mutex_;  // guards preparation and error_
    QString error_;
};

}  // namespace fullres
