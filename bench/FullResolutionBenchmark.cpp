// Full-resolution work: opening a 300-megapixel JPEG (reduced as it is read), and exporting a
// 24-megapixel JPEG through a rotation and a scale to an uncompressed TIFF, beside the `vips
// affine` command on the same file, matrix and interpolator (when the command is installed).
// Counters: the process's peak resident memory so far, in MB.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <algorithm>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "fixtures/PictWriter.h"
#include "fixtures/TestImages.h"
#include "fullres/AlignedExport.h"
#include "fullres/OriginalPixels.h"
#include "geometry/ChosenModel.h"
#include "matching/PartnerSnap.h"
#include "render/ImageLoader.h"

namespace {

// Each iteration one export of `request`, and the peak resident memory.
void ExportEachTime(benchmark::State& state, const fullres::ExportRequest& request) {
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const fullres::ExportResult result = fullres::ExportAligned(request, {}, cancel);
        if (!result.ok) state.SkipWithError(qPrintable(result.error));
    }
    state.counters["peak_MB"] = bench::PeakResidentMB();
}

struct Files {
    QTemporaryDir dir;
    QString photo = dir.filePath("photo.jpg"), huge = dir.filePath("huge.jpg");
    Files() {
        QImageWriter(photo, "JPEG").write(bench::Photograph());
        QProcess::execute("vips", {"black", huge, "20000", "15000"});
    }
};
Files& Shared() {
    static Files files;
    return files;
}

void OpenA300MegapixelJpeg(benchmark::State& state) {
    Files& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(render::LoadImageFile(f.huge));
    state.counters["peak_MB"] = bench::PeakResidentMB();
}
BENCHMARK(OpenA300MegapixelJpeg)->Unit(benchmark::kMillisecond);

// The 300-megapixel JPEG's original pixels read for the magnifier and the snap (decoded whole
// once, into a temporary file), then a lens of 256 x 256 pixels read; and the same JPEG
// exported through a rotation to a TIFF. Peak resident memory measured from just before each.
void ReadA300MegapixelJpegsOriginalPixels(benchmark::State& state) {
    Files& f = Shared();
    bench::RestartPeak();
    for (auto _ : state) {
        QString error;
        const auto pixels = fullres::OriginalPixels::Open(f.huge, {}, error);
        if (!pixels || !pixels->prepare()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        benchmark::DoNotOptimize(pixels->region(QRect(10000, 7000, 256, 256)));
    }
    state.counters["peak_MB"] = bench::PeakResidentMB();
}
BENCHMARK(ReadA300MegapixelJpegsOriginalPixels)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void ExportA300MegapixelJpeg(benchmark::State& state) {
    Files& f = Shared();
    fullres::ExportRequest r;
    r.alignment.images[0] = {{{f.huge, "", 20000, 15000, "", {}}}, 0};
    r.alignment.images[1] = {{{f.huge, "", 20000, 15000, "", {}}}, 0};
    r.alignment.parameters[geometry::RRotate] = 5;
    r.output = f.dir.filePath("huge-aligned.tif");
    bench::RestartPeak();
    ExportEachTime(state, r);
    QFile::remove(r.output);
}
BENCHMARK(ExportA300MegapixelJpeg)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Small files declaring 16000 x 16000 pixels, each opened with the peak resident memory measured
// from just before it: a GIF of 61 bytes (a 3 x 2 image on a 16000 x 16000 screen), a one-bit
// PNG, and a PICT whose frame is that large (a bitmap of 2000 x 100 in its corner).
void OpenATinyFileDeclaringAHugeImage(benchmark::State& state) {
    Files& f = Shared();
    QString path;
    switch (state.range(0)) {
    case 0: {
        QByteArray gif = fixtures::ThreeByTwoGif();
        gif[6] = char(16000 & 255), gif[7] = char(16000 >> 8), gif[8] = char(16000 & 255), gif[9] = char(16000 >> 8);
        fixtures::WriteFile(path = f.dir.filePath("screen.gif"), gif);
        break;
    }
    case 1:
        path = f.dir.filePath("one-bit.png");
        QProcess::execute("vips", {"black", f.dir.filePath("black.v"), "16000", "16000"});
        QProcess::execute("vips", {"pngsave", f.dir.filePath("black.v"), path, "--bitdepth", "1"});
        QFile::remove(f.dir.filePath("black.v"));
        break;
    default: {
        PictWriter pict(2, QRect(0, 0, 16000, 16000));
        QImage bits(2000, 100, QImage::Format_RGB32);
        bits.fill(Qt::white);
        for (int y = 0; y < 100; ++y) bits.setPixel((y * 37) % 2000, y, qRgb(0, 0, 0));
        pict.bitmap(bits, {0, 0}, 250);
        fixtures::WriteFile(path = f.dir.filePath("frame.pict"), pict.finish());
    }
    }
    state.SetLabel(QStringLiteral("%1, %2 bytes").arg(QFileInfo(path).fileName()).arg(QFileInfo(path).size()).toStdString());
    bench::RestartPeak();  // the peak starts again from now
    for (auto _ : state) {
        const render::LoadedImage loaded = render::LoadImageFile(path);
        if (loaded.image.isNull()) state.SkipWithError(qPrintable(loaded.error));
    }
    state.counters["peak_MB"] = bench::PeakResidentMB();
}
BENCHMARK(OpenATinyFileDeclaringAHugeImage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

// Red = the photograph, blue its own size; the red image turned 5 degrees and scaled 1.1.
fullres::ExportRequest Request(const Files& f) {
    fullres::ExportRequest r;
    r.alignment.images[0] = {{{f.photo, "", bench::PhotoWidth, bench::PhotoHeight, "", {}}}, 0};
    r.alignment.images[1] = {{{f.photo, "", bench::PhotoWidth, bench::PhotoHeight, "", {}}}, 0};
    r.alignment.parameters[geometry::RRotate] = 5;
    r.alignment.parameters[geometry::RScaleH] = 110;
    r.alignment.parameters[geometry::RScaleV] = 110;
    r.output = f.dir.filePath("aligned.tif");
    return r;
}

void ExportTo24MegapixelTiff(benchmark::State& state) {
    Files& f = Shared();
    fullres::ExportRequest request = Request(f);
    request.interpolation = static_cast<fullres::Interpolation>(state.range(0));
    ExportEachTime(state, request);
}
// interpolation: 0 bilinear (the anchor's), 1 bicubic, 2 Lanczos.
BENCHMARK(ExportTo24MegapixelTiff)->ArgName("interpolation")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same export through a fitted model, each target pixel mapped to the source as the canvases
// map it: 0 the twelve parameters above (vips_affine, the anchor in this run), 1 a projective
// map, 2 a thin-plate spline of 100 pairs. Peak memory from just before the export.
void ExportThroughAModel(benchmark::State& state) {
    Files& f = Shared();
    fullres::ExportRequest request = Request(f);
    document::Alignment& a = request.alignment;
    // Pairs of a plane seen at an angle, gently bent for the spline.
    const bool bent = state.range(0) == 2;
    std::mt19937 random(4);
    std::uniform_real_distribution<double> inside(0.2, 0.8);
    for (int k = 0; k < (bent ? 100 : 12); ++k) {
        const double x = inside(random), y = inside(random), w = 1 + 0.08 * x - 0.05 * y;
        a.pointX[0].push_back(x), a.pointY[0].push_back(y);
        a.pointX[1].push_back((1.02 * x + 0.03 * y + 0.01) / w + (bent ? 0.004 * std::sin(9 * y) : 0));
        a.pointY[1].push_back((-0.02 * x + 0.99 * y + 0.02) / w + (bent ? 0.004 * std::cos(7 * x) : 0));
    }
    if (state.range(0) > 0) {
        a.model.kind = bent ? geometry::ModelKind::ThinPlateSpline : geometry::ModelKind::Projective;
        if (!geometry::Refit(a.model, {a.pointX[0], a.pointY[0], a.pointX[1], a.pointY[1]}).empty())
            state.SkipWithError("the model was not fitted");
    }
    bench::RestartPeak();
    ExportEachTime(state, request);
}
BENCHMARK(ExportThroughAModel)->ArgName("model")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The anchor: `vips affine` with a matrix of the same size of work (a 5 degree turn and 1.1).
void VipsAffineCommand(benchmark::State& state) {
    Files& f = Shared();
    const QString out = f.dir.filePath("anchor.tif");
    const double c = 1.1 * std::cos(5 * 3.141592653589793 / 180), s = 1.1 * std::sin(5 * 3.141592653589793 / 180);
    const QStringList arguments{"affine", f.photo, out, QStringLiteral("%1 %2 %3 %4").arg(c).arg(-s).arg(s).arg(c),
                                "--interpolate", "bilinear", "--oarea",
                                QStringLiteral("0 0 %1 %2").arg(bench::PhotoWidth).arg(bench::PhotoHeight)};
    for (auto _ : state)
        if (QProcess::execute("vips", arguments) != 0) state.SkipWithError("the vips command failed or is missing");
}
BENCHMARK(VipsAffineCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Snap Partner's accuracy on a photograph and a copy turned 7 degrees and scaled 1.12 by the
// `vips affine` command (bicubic): 300 points at random, each partner placed up to 3 pixels off,
// snapped through the exact transform. The photograph is TESSARO_BENCH_PHOTO when set (a real
// one: OpenCV's sample aloeL.jpg was used), else the synthetic one. Counters: the median and
// 90th percentile error of the snapped partners in pixels, the share snapped; time per snap.
void SnapPartnerOnAPhotograph(benchmark::State& state) {
    Files& f = Shared();
    const QString photo = qEnvironmentVariableIsSet("TESSARO_BENCH_PHOTO") ? qEnvironmentVariable("TESSARO_BENCH_PHOTO") : f.photo;
    const QString warped = f.dir.filePath("warped.png");
    const double angle = 7 * 3.141592653589793 / 180, scale = 1.12;
    const double a = scale * std::cos(angle), b = -scale * std::sin(angle), c = scale * std::sin(angle), d = a;
    if (QProcess::execute("vips", {"affine", photo, warped, QStringLiteral("%1 %2 %3 %4").arg(a, 0, 'g', 17).arg(b, 0, 'g', 17).arg(c, 0, 'g', 17).arg(d, 0, 'g', 17),
                                   "--interpolate", "bicubic"}) != 0) {
        state.SkipWithError("the vips command failed or is missing");
        return;
    }
    QString error;
    const auto placed = fullres::OriginalPixels::Open(photo, {}, error), partner = fullres::OriginalPixels::Open(warped, {}, error);
    if (!placed || !partner || !placed->prepare() || !partner->prepare()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    // `vips affine` maps pixel indices (centres) by the matrix, and places the output's bounding box
    // at 0: continuous positions X = A x + t with t found from the corners.
    const double cornersX[4] = {0, a * placed->width(), b * placed->height(), a * placed->width() + b * placed->height()};
    const double cornersY[4] = {0, c * placed->width(), d * placed->height(), c * placed->width() + d * placed->height()};
    const double left = std::floor(*std::min_element(cornersX, cornersX + 4)), top = std::floor(*std::min_element(cornersY, cornersY + 4));
    const std::array<double, 6> map{a, b, 0.5 - 0.5 * (a + b) - left, c, d, 0.5 - 0.5 * (c + d) - top};
    const auto grey = fullres::OriginalPixels::GreyReader;
    std::vector<double> errors;
    int tried = 0;
    std::mt19937 random(5);
    for (auto _ : state) {
        errors.clear();
        tried = 0;
        std::uniform_real_distribution<double> px(40, placed->width() - 40), py(40, placed->height() - 40), off(-3, 3);
        for (int k = 0; k < 300; ++k) {
            matching::SnapRequest r{grey(placed), grey(partner)};
            r.pointX = px(random), r.pointY = py(random);
            const double tx = map[0] * r.pointX + map[1] * r.pointY + map[2], ty = map[3] * r.pointX + map[4] * r.pointY + map[5];
            r.partnerX = tx + off(random), r.partnerY = ty + off(random);
            r.placedToPartner = map;
            ++tried;
            const matching::SnapResult result = matching::SnapPartner(r);
            if (result.moved) errors.push_back(std::hypot(result.x - tx, result.y - ty));
        }
    }
    std::sort(errors.begin(), errors.end());
    if (!errors.empty()) {
        state.counters["median_px"] = errors[errors.size() / 2];
        state.counters["p90_px"] = errors[errors.size() * 9 / 10];
    }
    state.counters["snapped"] = double(errors.size()) / std::max(tried, 1);
    state.SetItemsProcessed(int64_t(state.iterations()) * 300);
}
BENCHMARK(SnapPartnerOnAPhotograph)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
