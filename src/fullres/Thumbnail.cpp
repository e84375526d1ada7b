#include "fullres/Thumbnail.h"

#include <vips/vips.h>

#include <QFile>

#include "fullres/VipsSupport.h"

namespace fullres {

namespace {
QString TakeError() {
    QString text = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    return text.section('\n', 0, 0);
}
}  // namespace

Thumbnail ThumbnailOf(const QString& path, int maxEdge) {
    InitialiseVips();
    Thumbnail result;
    const QByteArray name = QFile::encodeName(path);
    VipsImage* header = vips_image_new_from_file(name.constData(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!header) {
        result.error = TakeError();
        return result;
    }
    // The size as shown: a camera's orientation may swap the edges.
    result.size = QSize(vips_image_get_width(header), vips_image_get_height(header));
    const int orientation = vips_image_get_orientation(header);
    if (orientation >= 5 && orientation <= 8) result.size.transpose();
    g_object_unref(header);

    VipsImage* small = nullptr;
    // fail-on: damaged data is an error, not grey rows.
    if (vips_thumbnail(name.constData(), &small, maxEdge, "height", maxEdge, "size", VIPS_SIZE_DOWN, "fail_on",
                       VIPS_FAIL_ON_WARNING, nullptr)) {
        result.error = TakeError();
        return result;
    }
    VipsImage* rgb = nullptr;
    int failed = vips_colourspace(small, &rgb, VIPS_INTERPRETATION_sRGB, nullptr);
    g_object_unref(small);
    VipsImage* flat = nullptr;
    if (!failed) {
        if (vips_image_hasalpha(rgb)) {
            VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
            failed = vips_flatten(rgb, &flat, "background", white, nullptr);
            vips_area_unref(VIPS_AREA(white));
            g_object_unref(rgb);
        } else {
            flat = rgb;
        }
    }
    VipsImage* bytes = nullptr;
    if (!failed) {
        failed = vips_cast_uchar(flat, &bytes, nullptr);
        g_object_unref(flat);
    }
    if (failed) {
        result.error = TakeError();
        return result;
    }
    std::size_t length = 0;
    void* memory = vips_image_write_to_memory(bytes, &length);
    const int width = vips_image_get_width(bytes), height = vips_image_get_height(bytes);
    const int bands = vips_image_get_bands(bytes);
    g_object_unref(bytes);
    if (!memory) {
        result.error = TakeError();
        return result;
    }
    QImage image(width, height, QImage::Format_RGB32);
    const auto* in = static_cast<const unsigned char*>(memory);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = in + (std::size_t(y) * width + x) * bands;
            line[x] = bands >= 3 ? qRgb(p[0], p[1], p[2]) : qRgb(p[0], p[0], p[0]);
        }
    }
    g_free(memory);
    result.image = image;
    return result;
}

}  // namespace fullres
