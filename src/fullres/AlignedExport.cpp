#include "fullres/AlignedExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <future>
#include <optional>
#include <vector>

#include "analysis/FitAnalysis.h"
#include "document/FileHash.h"
#include "document/WholeFile.h"
#include "fullres/CoordinateMap.h"
#include "fullres/LanczosInterpolator.h"
#include "fullres/OutputTarget.h"
#include "fullres/VipsSupport.h"
#include "geometry/ImagePixels.h"

namespace fullres {

namespace {

// Image pixels of side `from` to image pixels of the other side: x' = m0 x + m1 y + m2,
// y' = m3 x + m4 y + m5, pixel (0, 0)'s top-left corner at 0.
// None when the transform is no affine map.
std::optional<std::array<double, 6>> PixelMapping(const document::Alignment& a, int from) {
    const document::ImageRecord& src = a.images[from].files[a.images[from].selected];
    const document::ImageRecord& dst = a.images[1 - from].files[a.images[1 - from].selected];
    return document::TransformOf(a)->affine(from, {double(src.width), double(src.height)},
                                            {double(dst.width), double(dst.height)});
}

geometry::ImageFrame FrameOf(const document::ImageRecord& image) {
    return {double(image.width), double(image.height)};
}

QJsonArray MatrixJson(const std::array<double, 6>& m) {
    return QJsonArray{QJsonArray{m[0], m[1], m[2]}, QJsonArray{m[3], m[4], m[5]}};
}

struct Progress {
    const std::function<void(int)>* report;
    const std::atomic<bool>* cancel;
};

void OnEval(VipsImage* image, VipsProgress* progress, void* data) {
    auto* p = static_cast<Progress*>(data);
    // 100 is said once the image is in place (below), not when libvips has written its pixels.
    if (*p->report) (*p->report)(std::min(progress->percent, 99));
    if (p->cancel->load()) vips_image_set_kill(image, TRUE);
}

}  // namespace

bool IsExportableName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "png" || suffix == "tif" || suffix == "tiff" || suffix == "jpg" || suffix == "jpeg";
}

bool InterpolationFromName(const QString& name, Interpolation& out) {
    if (name == "bilinear") out = Interpolation::Bilinear;
    else if (name == "bicubic") out = Interpolation::Bicubic;
    else if (name == "lanczos") out = Interpolation::Lanczos;
    else return false;
    return true;
}

ExportResult ExportAligned(const ExportRequest& request, const std::function<void(int)>& progress,
                           const std::atomic<bool>& cancel) {
    InitialiseVips();
    ExportResult result;
    const document::Alignment& a = request.alignment;
    const int targetSide = request.reverse ? 1 : 0, sourceSide = 1 - targetSide;
    for (int side = 0; side < 2; ++side)
        if (a.images[side].selected < 0 || a.images[side].selected >= int(a.images[side].files.size())) {
            result.error = QStringLiteral("the alignment has no %1 image").arg(side == 0 ? "blue" : "red");
            return result;
        }
    const document::ImageRecord& target = a.images[targetSide].files[a.images[targetSide].selected];
    const document::ImageRecord& source = a.images[sourceSide].files[a.images[sourceSide].selected];
    const QString sourcePath = request.sourceOverride.isEmpty() ? source.path : request.sourceOverride;

    // The sources' hashes are read on another thread while the JPEG decoder, which runs on one,
    // reads the source: they cost a pass over each file.
    const QString targetPath = target.path;
    auto hashes = std::async(std::launch::async, [sourcePath, targetPath] {
        return std::array<QString, 2>{document::Sha256OfFile(sourcePath),
                                      targetPath == sourcePath ? QString() : document::Sha256OfFile(targetPath)};
    });
    if (!IsExportableName(request.output)) {
        result.error = QStringLiteral("the file name must end in .png, .tif, .tiff, .jpg or .jpeg");
        return result;
    }
    // Written under a temporary name beside the final target of any links, renamed once complete.
    QStringList inputs{sourcePath, target.path, request.alignmentFile};
    const OutputTarget output = ResolveOutput(request.output, inputs);
    if (!output.problem.isEmpty()) {
        result.error = QStringLiteral("it cannot be written there: %1").arg(output.problem);
        return result;
    }
    // The mapping is fixed by the recorded sizes: the files must be those sizes, as shown (a
    // damaged or hand-made alignment may record anything). An affine map is resampled by
    // vips_affine; any other through a coordinate map made as the pixels are written.
    const std::optional<std::array<double, 6>> affine = PixelMapping(a, sourceSide);
    if (affine) {
        const std::array<double, 6>& m = *affine;
        const double determinant = m[0] * m[4] - m[1] * m[3];
        if (!std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); }) ||
            !std::isfinite(determinant) || std::abs(determinant) < 1e-12) {
            result.error = QStringLiteral("the alignment's transform is not finite or cannot be inverted, so no image "
                                          "can be made from it");
            return result;
        }
    }
    if (!ReachesSource(*document::TransformOf(a), targetSide, FrameOf(target), FrameOf(source))) {
        result.error = QStringLiteral("the alignment's transform puts no part of %1 on %2 (it sends the image beyond "
                                      "a horizon, far off, or nowhere), so the image would be empty")
                           .arg(QFileInfo(sourcePath).fileName(), QFileInfo(target.path).fileName());
        return result;
    }
    Image targetImage;
    if (!OpenOriented(target.path, target.orientation, targetImage, result.error)) return result;
    if (targetImage.p->Xsize != target.width || targetImage.p->Ysize != target.height) {
        result.error = QStringLiteral("%1 is %2 x %3 pixels as shown, not the %4 x %5 the alignment records")
                           .arg(QFileInfo(target.path).fileName()).arg(targetImage.p->Xsize).arg(targetImage.p->Ysize)
                           .arg(target.width).arg(target.height);
        return result;
    }
    targetImage = Image();

    // An image given in place of the source gets the source's recorded turns and mirror too.
    Image in;
    bool opaque = true;
    if (!OpenOriented(sourcePath, source.orientation, in, result.error)) return result;
    if ((in.p->Xsize != source.width || in.p->Ysize != source.height) &&
        (request.sourceOverride.isEmpty() || !request.scaleToFit)) {
        result.error = QStringLiteral("%1 is %2 x %3 pixels as shown, not the %4 x %5 the alignment records%6")
                           .arg(QFileInfo(sourcePath).fileName()).arg(in.p->Xsize).arg(in.p->Ysize)
                           .arg(source.width).arg(source.height)
                           .arg(request.sourceOverride.isEmpty() ? QString()
                                                                 : QStringLiteral(" (--scale-to-fit scales it onto them)"));
        return result;
    }
    const QString suffix = QFileInfo(request.output).suffix().toLower();
    const bool jpeg = suffix == "jpg" || suffix == "jpeg";
    const bool tiff = suffix == "tif" || suffix == "tiff";
    // For a JPEG an opaque source is resampled in its colour bands alone, white beyond it; else an
    // alpha band goes with the colours, transparent beyond the source.
    if (!ToSrgb8(in, result.error)) return result;
    opaque = !vips_image_hasalpha(in.p);
    if (opaque && !jpeg) {
        VipsImage* next = nullptr;
        if (vips_addalpha(in.p, &next, nullptr)) return result.error = VipsError(), result;
        in = Image(next);
    }
    // An image of another size, allowed, is scaled onto the recorded size.
    const double sx = double(source.width) / in.p->Xsize, sy = double(source.height) / in.p->Ysize;

    const char* names[3] = {"bilinear", "bicubic", "lanczos"};
    VipsInterpolate* interpolate = request.interpolation == Interpolation::Lanczos
                                       ? NewLanczos3()
                                       : vips_interpolate_new(names[static_cast<int>(request.interpolation)]);
    if (!interpolate) {
        result.error = VipsError();
        return result;
    }
    VipsImage* mapped = nullptr;
    // White beyond the source for an opaque JPEG; black, transparent with the alpha band, else.
    const std::vector<double> beyond(std::size_t(in.p->Bands), opaque && jpeg ? 255.0 : 0.0);
    VipsArrayDouble* white = vips_array_double_new(beyond.data(), in.p->Bands);
    int failed = 0;
    if (affine) {
        // libvips samples output pixel X at X + 0.5 - odx ... : with pixel centres at half
        // integers on both sides, X + 0.5 = A (x + 0.5) + t.
        const std::array<double, 6>& m = *affine;
        const double a0 = m[0] * sx, b0 = m[1] * sy, c0 = m[3] * sx, d0 = m[4] * sy;
        VipsArrayInt* area = vips_array_int_newv(4, 0, 0, target.width, target.height);
        failed = vips_affine(in.p, &mapped, a0, b0, c0, d0, "interpolate", interpolate, "oarea", area, "idx", 0.5,
                             "idy", 0.5, "odx", m[2] - 0.5, "ody", m[5] - 0.5, "extend", VIPS_EXTEND_BACKGROUND,
                             "background", white,
                             // An alpha of 255 throughout is premultiplied already; saying so
                             // spares libvips a pass through floating point (a third of the time).
                             "premultiplied", opaque ? TRUE : FALSE, nullptr);
        vips_area_unref(VIPS_AREA(area));
    } else {
        Image index(CoordinateMap(document::TransformOf(a), targetSide, FrameOf(target), FrameOf(source), sx, sy));
        failed = !index.p || vips_mapim(in.p, &mapped, index.p, "interpolate", interpolate, "extend",
                                        VIPS_EXTEND_BACKGROUND, "background", white, "premultiplied",
                                        opaque ? TRUE : FALSE, nullptr);
    }
    vips_area_unref(VIPS_AREA(white));
    g_object_unref(interpolate);
    if (failed) {
        result.error = VipsError();
        return result;
    }
    Image out(mapped);
    if (jpeg && !opaque) {  // no transparency: white outside the source
        VipsImage* flat = nullptr;
        VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
        const int bad = vips_flatten(out.p, &flat, "background", white, nullptr);
        vips_area_unref(VIPS_AREA(white));
        if (bad) return result.error = VipsError(), result;
        out = Image(flat);
    }

    // Written under a temporary name beside the target, renamed once it and the sidecar are
    // complete. An output that is a symbolic link is written through: the file it finally points
    // to is replaced, the links stay.
    const QFileInfo outputInfo(request.output);
    const QString image = output.file, partial = output.temporary;
    Progress p{&progress, &cancel};
    vips_image_set_progress(out.p, TRUE);
    g_signal_connect(out.p, "eval", G_CALLBACK(OnEval), &p);
    const QByteArray partialName = QFile::encodeName(partial);
    const double bytes = double(target.width) * target.height * 4;
    int bad = 0;
    if (jpeg) bad = vips_jpegsave(out.p, partialName.constData(), "Q", 92, nullptr);
    else if (tiff) bad = vips_tiffsave(out.p, partialName.constData(), "bigtiff", bytes > 3.5e9, nullptr);
    else bad = vips_pngsave(out.p, partialName.constData(), nullptr);
    if (bad || cancel.load()) {
        QFile::remove(partial);
        result.cancelled = cancel.load();
        if (!result.cancelled) result.error = VipsError();
        vips_error_clear();
        return result;
    }

    // The sidecar: matrices both ways, the parameters, the pairs with their residuals, the sources.
    QJsonObject json;
    json["format"] = QStringLiteral("Tessaro aligned image");
    json["version"] = 1;
    json["image"] = QFileInfo(image).fileName();
    json["resampled"] = sourceSide == 0 ? QStringLiteral("blue into red") : QStringLiteral("red into blue");
    json["interpolation"] = QString::fromLatin1(names[static_cast<int>(request.interpolation)]);
    if (affine) {
        json["redToBluePixels"] = MatrixJson(*PixelMapping(a, 1));
        json["blueToRedPixels"] = MatrixJson(*PixelMapping(a, 0));
    }
    if (a.model.kind && a.model.fit) {
        json["transformModel"] = QString::fromUtf8(geometry::ModelName(a.model.fit->kind));
        json["transformDescription"] = QString::fromStdString(geometry::Describe(*document::TransformOf(a)));
    }
    QJsonArray parameters;
    for (double v : a.parameters) parameters.append(v);
    json["parameters"] = parameters;
    analysis::AnalysisInput input;
    input.pairs = {a.pointX[0], a.pointY[0], a.pointX[1], a.pointY[1]};
    input.mapping = document::TransformOf(a);
    input.frames = {geometry::ImageFrame{double(a.images[0].files[a.images[0].selected].width),
                                         double(a.images[0].files[a.images[0].selected].height)},
                    geometry::ImageFrame{double(a.images[1].files[a.images[1].selected].width),
                                         double(a.images[1].files[a.images[1].selected].height)}};
    const analysis::FitReport report = analysis::Analyse(input);
    QJsonArray pairs;
    for (int k = 0; k < a.pairCount(); ++k) {
        pairs.append(QJsonObject{
            {"blue", QJsonArray{input.frames[0].pixelX(a.pointX[0][k]), input.frames[0].pixelY(a.pointY[0][k])}},
            {"red", QJsonArray{input.frames[1].pixelX(a.pointX[1][k]), input.frames[1].pixelY(a.pointY[1][k])}},
            {"residualRedPixels", report.pairs[k].residualImage},
            {"used", a.flags(k).used}});
    }
    json["pairs"] = pairs;
    QJsonArray sources;
    std::array<QString, 2> hash = hashes.get();
    if (hash[1].isEmpty()) hash[1] = hash[0];
    for (int side = 0; side < 2; ++side) {
        const bool isSource = side == sourceSide;
        sources.append(QJsonObject{{"side", side == 0 ? "blue" : "red"},
                                   {"file", QFileInfo(isSource ? sourcePath : target.path).fileName()},
                                   {"sha256", hash[isSource ? 0 : 1]}});
    }
    json["sources"] = sources;
    const QString sidecar = outputInfo.absoluteFilePath() + QStringLiteral(".json");
    if (const QString error = document::WriteWholeFile(sidecar, QJsonDocument(json).toJson()); !error.isEmpty()) {
        result.error = QStringLiteral("%1 cannot be written: %2").arg(QFileInfo(sidecar).fileName(), error);
        QFile::remove(partial);
        return result;
    }
    // rename() replaces an existing image in one step: there is never a moment without one.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(image).constData()) != 0) {
        result.error = QStringLiteral("the finished image cannot be put in place");
        QFile::remove(partial);
        QFile::remove(sidecar);
        return result;
    }
    result.ok = true;
    result.sidecar = sidecar;
    if (progress) progress(100);  // libvips reports as it goes, but a small image may finish first
    return result;
}

}  // namespace fullres
