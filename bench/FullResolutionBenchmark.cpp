// Full-resolution work: opening a 300-megapixel JPEG (reduced as it is read), and exporting a
// 24-megapixel JPEG through a rotation and a scale to an uncompressed TIFF, beside the `vips
// affine` command on the same file, matrix and interpolator (when the command is installed).
// Counters: the process's peak resident memory so far, in MB.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "fullres/AlignedExport.h"
#include "render/ImageLoader.h"

namespace {

double PeakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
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
    state.counters["peak_MB"] = PeakResidentMB();
}
BENCHMARK(OpenA300MegapixelJpeg)->Unit(benchmark::kMillisecond);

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
    const fullres::ExportRequest request = Request(f);
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const fullres::ExportResult result = fullres::ExportAligned(request, {}, cancel);
        if (!result.ok) state.SkipWithError(qPrintable(result.error));
    }
    state.counters["peak_MB"] = PeakResidentMB();
}
BENCHMARK(ExportTo24MegapixelTiff)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
