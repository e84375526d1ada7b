/*
 * Wraps the libvips steps the readers share: starting the library once, turning its error buffer
 * into a message, opening a file upright with the alignment's mirror and turns, bringing pixels to
 * 8-bit sRGB, and copying them into a QImage. Each step swaps its result into the owned Image;
 * each failure returns false with the libvips message.
 */
#include "fullres/VipsSupport.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace fullres {

QString VipsError() {
    QString text = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    // Only the first line reaches the user; an empty buffer becomes the generic message.
    if (text.contains('\n')) text = text.section('\n', 0, 0);
    return text.isEmpty() ? QStringLiteral("the image library failed") : text;
}

void InitialiseVips() {
    static std::once_flag once;
    std::call_once(once, [] {
        VIPS_INIT("tessaro");
        // libvips keeps recent operations, loads included, keyed by the file's name: a file
        // changed on disk would come back as it was. Nothing here repeats an operation.
        vips_cache_set_max(0);
    });
}

bool OpenOriented(const QString& path, const geometry::Orientation& orientation, Image& out, QString& error) {
    Image loaded(vips_image_new_from_file(QFile::encodeName(path).constData(), "access", VIPS_ACCESS_RANDOM, nullptr));
    if (!loaded.p) {
        error = QStringLiteral("%1 cannot be read: %2").arg(QFileInfo(path).fileName(), VipsError());
        return false;
    }
    Image image = std::move(loaded);
    VipsImage* next = nullptr;
    if (vips_autorot(image.p, &next, nullptr)) return error = VipsError(), false;
    // Move assignment swaps, so the temporary Image(next) takes the previous image and releases it
    // at the end of the statement.
    image = Image(next);
    // Mirror first, then turn; swapping the order changes the result for 90 and 270 degrees.
    if (orientation.mirrored) {
        if (vips_flip(image.p, &next, VIPS_DIRECTION_HORIZONTAL, nullptr)) return error = VipsError(), false;
        image = Image(next);
    }
    // quarterTurns indexes this table, so it is taken to be 0 to 3; 0 skips the rotation.
    static const VipsAngle turns[4] = {VIPS_ANGLE_D0, VIPS_ANGLE_D90, VIPS_ANGLE_D180, VIPS_ANGLE_D270};
    if (orientation.quarterTurns != 0) {
        if (vips_rot(image.p, &next, turns[orientation.quarterTurns], nullptr)) return error = VipsError(), false;
        image = Image(next);
    }
    out = std::move(image);
    return true;
}

bool ToSrgb8(Image& image, QString& error) {
    VipsImage* next = nullptr;
    if (vips_colourspace(image.p, &next, VIPS_INTERPRETATION_sRGB, nullptr)) return error = VipsError(), false;
    image = Image(next);
    // Only an image not already 8-bit is cast.
    if (image.p->BandFmt != VIPS_FORMAT_UCHAR) {
        if (vips_cast_uchar(image.p, &next, nullptr)) return error = VipsError(), false;
        image = Image(next);
    }
    return true;
}

bool ToSrgbWithAlpha(Image& image, bool& opaque, QString& error) {
    if (!ToSrgb8(image, error)) return false;
    // Read before adding the band: after it every image has alpha, so `opaque` would always be
    // false.
    opaque = !vips_image_hasalpha(image.p);
    if (opaque) {
        VipsImage* next = nullptr;
        if (vips_addalpha(image.p, &next, nullptr)) return error = VipsError(), false;
        image = Image(next);
    }
    return true;
}

bool ToSrgbOverWhite(Image& image, QString& error) {
    if (!ToSrgb8(image, error)) return false;
    if (!vips_image_hasalpha(image.p)) return true;
    VipsImage* next = nullptr;
    // White in each of the three sRGB bands; the array is released right after the call, whether
    // it failed or not.
    VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
    const int failed = vips_flatten(image.p, &next, "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed) return error = VipsError(), false;
    image = Image(next);
    return ToSrgb8(image, error);  // flattening may leave another format
}

void CopyRgb(const VipsPel* first, std::size_t lineBytes, int bands, QImage& out, const QRect& into) {
    for (int y = 0; y < into.height(); ++y) {
        const VipsPel* p = first + lineBytes * std::size_t(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(into.top() + y)) + into.left();
        // Three bands or more take the first three, any alpha ignored; one or two bands repeat the
        // first as grey.
        for (int x = 0; x < into.width(); ++x, p += bands) line[x] = bands >= 3 ? qRgb(p[0], p[1], p[2]) : qRgb(p[0], p[0], p[0]);
    }
}

}  // namespace fullres
