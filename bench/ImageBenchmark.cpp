// Images in the window: a dropped 24-megapixel photograph from file to shown (beside Qt's bare
// decode of the same file, the loader alone, the file's hash, and the reduction by libvips), quarter turns (beside a plain copy of the pixels), the two
// backgrounds recomposed after a parameter change, and the memory a session of drops and a
// decompression bomb leave resident.
#include <benchmark/benchmark.h>

#include <QApplication>
#include "document/FileHash.h"
#include "fullres/Thumbnail.h"
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTabWidget>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <memory>

#include "BenchSupport.h"
#include "render/ImageLoader.h"
#include "render/Rotation.h"
#include "workspace/WindowOverlay.h"

namespace {

// Resident memory of this process, in megabytes.
double ResidentMegabytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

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

Fixture& Shared() { return bench::SharedUntilTheEnd<Fixture>(); }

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
        // The file's hash is computed aside, after the image is shown: let it end here, so that
        // the next drop does not share the processors with it.
        f.window->BRpictures[0][0].sha256.get();
        f.window->ClearImages(0);
        state.ResumeTiming();
    }
}

// The loader alone (structure checks, decode, reduction), without the window.
void LoadOnly(benchmark::State& state, bool jpeg) {
    const QString path = jpeg ? Shared().jpeg : Shared().png;
    for (auto _ : state) benchmark::DoNotOptimize(render::LoadImageFile(path).image.constBits());
}

void HashOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(document::Sha256OfFile(Shared().png));
}
void ThumbnailPng(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(fullres::ThumbnailOf(Shared().png, int(state.range(0))).image.constBits());
}

void HalveSmoothly(benchmark::State& state) {
    const QImage big = fullres::ThumbnailOf(Shared().png, 2048).image;
    for (auto _ : state) benchmark::DoNotOptimize(big.scaled(1024, 683, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).constBits());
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
    f.window->keepCanvasPictures = state.range(0) != 0;  // 0: both backgrounds composed whole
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
    f.window->keepCanvasPictures = true;
}

// Twenty different photographs dropped one after the other on one side, all kept in its popup:
// the memory resident afterwards (counter "resident_MB", beside "before_MB").
void TwentyPhotoDrops(benchmark::State& state) {
    Fixture& f = Shared();
    QStringList files;
    QImage photo = bench::Photograph();
    for (int i = 0; i < 20; ++i) {
        photo.setPixel(i, i, qRgb(i, 255 - i, 7 * i));  // each file its own
        files << f.dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        QImageWriter(files.last(), "JPEG").write(photo);
    }
    photo = QImage();
    const double before = ResidentMegabytes();
    for (auto _ : state) {
        for (const QString& file : files) f.window->CVbr_DropObject(0, {{true, file}});
        state.PauseTiming();
        state.counters["resident_MB"] = ResidentMegabytes();
        f.window->ClearImages(0);
        state.counters["after_clear_MB"] = ResidentMegabytes();
        state.ResumeTiming();
    }
    state.counters["before_MB"] = before;
    for (const QString& file : files) QFile::remove(file);
}

// A 35-byte GIF whose logical screen is 16000 x 16000: the decoder's memory peaks while it is
// read, and must be back once the picture is reduced to what a canvas shows.
void DecompressionBomb(benchmark::State& state) {
    Fixture& f = Shared();
    static const unsigned char gif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x80, 0x3e, 0x80, 0x3e, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00,
        0xff, 0xff, 0xff, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44,
        0x01, 0x00, 0x3b};
    const QString path = f.dir.filePath("bomb.gif");
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(reinterpret_cast<const char*>(gif), sizeof gif);
    }
    const double before = ResidentMegabytes();
    for (auto _ : state) {
        f.window->CVbr_DropObject(1, {{true, path}});
        state.PauseTiming();
        state.counters["resident_MB"] = ResidentMegabytes();
        f.window->ClearImages(1);
        state.ResumeTiming();
    }
    state.counters["before_MB"] = before;
}

}  // namespace

BENCHMARK(TwentyPhotoDrops)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DecompressionBomb)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BareDecode, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DropToShown, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareDecode, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DropToShown, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadOnly, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadOnly, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK(HalveSmoothly)->Unit(benchmark::kMillisecond);
BENCHMARK(HashOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailPng)->Arg(1024)->Arg(1536)->Arg(2048)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RotateRight90)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(ParameterChangeRedraw)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
