#include "fullres/OriginalPixels.h"

#include <QPainter>

#include "fullres/VipsSupport.h"

namespace fullres {

struct OriginalPixels::Vips {
    Image image;  // eight-bit sRGB with alpha
};

namespace {
constexpr QRgb Beyond = 0xff808080;

// Alpha over white, as the canvas shows a transparent image.
QRgb OverWhite(const VipsPel* p) {
    const int a = p[3], w = 255 - a;
    return qRgb((p[0] * a + 255 * w + 127) / 255, (p[1] * a + 255 * w + 127) / 255, (p[2] * a + 255 * w + 127) / 255);
}
}  // namespace

std::shared_ptr<OriginalPixels> OriginalPixels::Open(const QString& path, const geometry::Orientation& orientation,
                                                     QString& error) {
    InitialiseVips();
    std::shared_ptr<OriginalPixels> pixels(new OriginalPixels);
    pixels->vips_ = std::make_unique<Vips>();
    bool opaque = true;
    if (!OpenOriented(path, orientation, pixels->vips_->image, opaque, error)) return nullptr;
    pixels->width_ = pixels->vips_->image.p->Xsize;
    pixels->height_ = pixels->vips_->image.p->Ysize;
    return pixels;
}

std::shared_ptr<OriginalPixels> OriginalPixels::FromImage(const QImage& image) {
    std::shared_ptr<OriginalPixels> pixels(new OriginalPixels);
    pixels->whole_ = image.convertToFormat(QImage::Format_RGB32);
    pixels->width_ = image.width();
    pixels->height_ = image.height();
    pixels->ready_ = true;
    return pixels;
}

OriginalPixels::~OriginalPixels() = default;

QString OriginalPixels::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool OriginalPixels::prepare() {
    std::lock_guard lock(mutex_);
    if (ready_ || !error_.isEmpty()) return error_.isEmpty();
    // One pixel asked for: the decoder runs to the end and keeps what it decoded.
    VipsRegion* region = vips_region_new(vips_->image.p);
    VipsRect one{0, 0, 1, 1};
    const bool failed = vips_region_prepare(region, &one) != 0;
    g_object_unref(region);
    if (failed) {
        error_ = VipsError();
        return false;
    }
    ready_ = true;
    return true;
}

QImage OriginalPixels::region(const QRect& area) {
    QImage out(area.size(), QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.fill(Beyond);
    const QRect inside = area & QRect(0, 0, width_, height_);
    if (inside.isEmpty()) return out;
    if (!whole_.isNull()) {
        QPainter(&out).drawImage(inside.topLeft() - area.topLeft(), whole_, inside);
        return out;
    }
    if (!prepare()) return out;
    VipsRegion* region = vips_region_new(vips_->image.p);
    VipsRect rect{inside.x(), inside.y(), inside.width(), inside.height()};
    if (vips_region_prepare(region, &rect) == 0) {
        for (int y = 0; y < rect.height; ++y) {
            const VipsPel* p = VIPS_REGION_ADDR(region, rect.left, rect.top + y);
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(rect.top + y - area.y())) + (rect.left - area.x());
            for (int x = 0; x < rect.width; ++x, p += 4) line[x] = OverWhite(p);
        }
    } else {
        vips_error_clear();
    }
    g_object_unref(region);
    return out;
}

}  // namespace fullres
