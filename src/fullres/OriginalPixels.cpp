/*
 * Serves one oriented image's full-resolution pixels, from a libvips image or from a QImage held
 * whole, as opaque RGB32 rectangles or grey levels. region draws from whole_ when it is set.
 * Otherwise it calls prepare, which decodes once under the mutex and records any failure in
 * error_, and then asks libvips for just the clipped rectangle.
 */
#include "fullres/OriginalPixels.h"

#include <QPainter>

#include "fullres/VipsSupport.h"

namespace fullres {

struct OriginalPixels::Vips {
    Image image;  // eight-bit sRGB, transparency over white
};

namespace {
constexpr QRgb Beyond = 0xff808080;
}  // namespace

std::shared_ptr<OriginalPixels> OriginalPixels::Open(const QString& path, const geometry::Orientation& orientation,
                                                     QString& error) {
    InitialiseVips();
    std::shared_ptr<OriginalPixels> pixels(new OriginalPixels);
    pixels->vips_ = std::make_unique<Vips>();
    // If either step fails, it has set error and null is returned; the shared_ptr frees the partly
    // built object.
    if (!OpenOriented(path, orientation, pixels->vips_->image, error) || !ToSrgbOverWhite(pixels->vips_->image, error))
        return nullptr;
    pixels->width_ = pixels->vips_->image.p->Xsize;
    pixels->height_ = pixels->vips_->image.p->Ysize;
    return pixels;
}

std::shared_ptr<OriginalPixels> OriginalPixels::FromImage(const QImage& image) {
    std::shared_ptr<OriginalPixels> pixels(new OriginalPixels);
    // Converted to RGB32 so region can draw it straight into its RGB32 output; ready_ is set since
    // nothing remains to decode.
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
    // Decodes only once: later calls return the first outcome, true after success and false after
    // a recorded error.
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
    // For example, area (-10, -10, 20, 20) on a 100 x 100 image leaves inside as (0, 0, 10, 10),
    // drawn at (10, 10) in out.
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
        CopyRgb(VIPS_REGION_ADDR(region, rect.left, rect.top), VIPS_REGION_LSKIP(region), vips_->image.p->Bands, out,
                inside.translated(-area.topLeft()));
    } else {
        // A failed read keeps the grey fill, and libvips's error buffer is cleared.
        vips_error_clear();
    }
    g_object_unref(region);
    return out;
}

void OriginalPixels::grey(const QRect& area, float* out) {
    const QImage pixels = region(area);
    // out must hold area.width() × area.height() floats.
    for (int y = 0; y < area.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < area.width(); ++x)
            *out++ = 0.299f * qRed(line[x]) + 0.587f * qGreen(line[x]) + 0.114f * qBlue(line[x]);
    }
}

}  // namespace fullres
