/*
 * Reads a file into a small opaque QImage without decoding it whole: a sequential open gives its
 * upright size, libvips's thumbnail loader shrinks it while reading, and the result, flattened
 * over white as 8-bit sRGB, is copied into an RGB32 image; a failure leaves the libvips reason in
 * `error`.
 */
#include "fullres/Thumbnail.h"

#include <vips/vips.h>

#include <QFile>

#include "fullres/VipsSupport.h"

namespace fullres {

Thumbnail ThumbnailOf(const QString& path, int maxEdge) {
    InitialiseVips();
    Thumbnail result;
    const QByteArray name = QFile::encodeName(path);
    VipsImage* header = vips_image_new_from_file(name.constData(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!header) {
        result.error = VipsError();
        return result;
    }
    // The size as shown: a camera's orientation may swap the edges.
    result.size = QSize(vips_image_get_width(header), vips_image_get_height(header));
    const int orientation = vips_image_get_orientation(header);
    // EXIF orientations 5 to 8 turn a quarter: a 4000 x 3000 file marked 6 is shown 3000 x 4000.
    if (orientation >= 5 && orientation <= 8) result.size.transpose();
    g_object_unref(header);

    // Both bounds are maxEdge, so the longer edge fits; size down never enlarges an image already
    // smaller.
    VipsImage* small = nullptr;
    // fail-on: damaged data is an error, not grey rows.
    if (vips_thumbnail(name.constData(), &small, maxEdge, "height", maxEdge, "size", VIPS_SIZE_DOWN, "fail_on",
                       VIPS_FAIL_ON_WARNING, nullptr)) {
        result.error = VipsError();
        return result;
    }
    Image bytes(small);
    QString error;
    if (!ToSrgbOverWhite(bytes, error)) {
        result.error = error;
        return result;
    }
    std::size_t length = 0;
    void* memory = vips_image_write_to_memory(bytes.p, &length);
    if (!memory) {
        result.error = VipsError();
        return result;
    }
    const int width = bytes.p->Xsize, height = bytes.p->Ysize, bands = bytes.p->Bands;
    QImage image(width, height, QImage::Format_RGB32);
    CopyRgb(static_cast<const VipsPel*>(memory), std::size_t(width) * bands, bands, image, image.rect());
    g_free(memory);
    result.image = image;
    return result;
}

}  // namespace fullres
