#pragma once
#include <vips/vips.h>

#include <QImage>
#include <QRect>
#include <QString>
#include <utility>

#include "geometry/Orientation.h"

namespace fullres {

// An owned VipsImage reference.
struct Image {
    VipsImage* p = nullptr;
    Image() = default;
    explicit Image(VipsImage* image) : p(image) {}
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& o) noexcept : p(o.p) { o.p = nullptr; }
    Image& operator=(Image&& o) noexcept {
        std::swap(p, o.p);
        return *this;
    }
    ~Image() {
        if (p) g_object_unref(p);
    }
};

// libvips's last error, first line, for the user; the buffer is cleared.
QString VipsError();
// Starts libvips once per process; any thread may call it.
void InitialiseVips();

// The file as the canvas shows it: its camera orientation, then the alignment's mirror and
// turns. Pixels are read on demand: a JPEG is decoded whole at the first read.
bool OpenOriented(const QString& path, const geometry::Orientation& orientation, Image& out, QString& error);

// Eight-bit sRGB, with an alpha band when the image has one.
bool ToSrgb8(Image& image, QString& error);
// Eight-bit sRGB with an alpha band, for resampling that leaves transparency outside the source;
// `opaque` tells whether the band was added (255 throughout).
bool ToSrgbWithAlpha(Image& image, bool& opaque, QString& error);
// Eight-bit sRGB without alpha, transparency shown over white as the canvas shows it.
bool ToSrgbOverWhite(Image& image, QString& error);
// Eight-bit pixels of one or three bands and more (the first three read), `lineBytes` apart, into
// `into` of a 32-bit image.
void CopyRgb(const VipsPel* first, std::size_t lineBytes, int bands, QImage& out, const QRect& into);

}  // namespace fullres
