#pragma once
#include <vips/vips.h>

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

// The file as the canvas shows it (its camera orientation, then the alignment's mirror and
// turns), as eight-bit sRGB with an alpha band; `opaque` tells whether that band was added (255
// throughout). Pixels are read on demand: a JPEG is decoded whole at the first read.
bool OpenOriented(const QString& path, const geometry::Orientation& orientation, Image& out, bool& opaque,
                  QString& error);

}  // namespace fullres
