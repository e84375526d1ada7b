// Images in the window: a dropped 24-megapixel photograph from file to shown (beside Qt's bare
// decode of the same file), quarter turns (beside a plain copy of the pixels), the two
// backgrounds recomposed after a parameter change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTabWidget>
#include <cstdio>
#include <cstring>
#include <memory>

#include "BenchSupport.h"
#include "framework/Platform.h"
#include "render/ImageLoader.h"
#include "render/Rotation.h"
#include "workspace/WindowOverlay.h"

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString jpeg, png;
    std::unique_ptr<WindowOverlay> window;

    Fixture() {
        const QImage photo = bench::Photograph();
        jpeg = dir.filePath("photo.jpg");
        png = dir.filePath("photo.png");
        QImageWriter(jpeg, "JPEG").write(photo);
        QImageWriter png(this->png, "PNG");
        png.setCompression(1);
        png.write(photo);
        window = std::make_unique<WindowOverlay>();
        window->ResizeWindow(1024);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BareDecode(benchmark::State& state, bool jpeg) {
    const QString path = jpeg ? Shared().jpeg : Shared().png;
    for (auto _ : state) {
        QImageReader reader(path);
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void DropToShown(benchmark::State& state, bool jpeg) {
    Fixture& f = Shared();
    const QString path = jpeg ? f.jpeg : f.png;
    for (auto _ : state) {
        f.window->CVbr_DropObject(0, {{true, path}});
        state.PauseTiming();
        f.window->ClearImages(0);
        state.ResumeTiming();
    }
}

void RotateRight90(benchmark::State& state) {
    const QImage photo = bench::Photograph();
    for (auto _ : state) benchmark::DoNotOptimize(render::Reoriented(photo, render::RotateRight90).constBits());
}

void PlainCopy(benchmark::State& state) {
    const QImage photo = bench::Photograph();
    for (auto _ : state) {
        QImage copy(photo.size(), QImage::Format_RGB32);
        std::memcpy(copy.bits(), photo.constBits(), static_cast<std::size_t>(photo.sizeInBytes()));
        benchmark::DoNotOptimize(copy.constBits());
    }
}

void ParameterChangeRedraw(benchmark::State& state) {
    Fixture& f = Shared();
    f.window->CVbr_DropObject(0, {{true, f.jpeg}});
    f.window->CVbr_DropObject(1, {{true, f.jpeg}});
    double angle = 0;
    for (auto _ : state) {
        f.window->EFvalue[2] = (angle += 0.5);
        f.window->DrawBackground(0);
        f.window->DrawBackground(1);
    }
    f.window->ClearImages(0);
    f.window->ClearImages(1);
}

}  // namespace

BENCHMARK_CAPTURE(BareDecode, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DropToShown, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareDecode, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DropToShown, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK(RotateRight90)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(ParameterChangeRedraw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::UseConsolePlatform();
    render::AllowLargeImages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
