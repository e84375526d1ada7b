// Images in the window: a dropped 24-megapixel photograph from file to shown (beside Qt's bare
// decode of the same file), quarter turns (beside a plain copy of the pixels), the two
// backgrounds recomposed after a parameter change, and a full canvas repaint in "Draw Lines".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTabWidget>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/Platform.h"
#include "render/ImageLoader.h"
#include "render/Rotation.h"
#include "workspace/WindowOverlay.h"

namespace {

constexpr int PhotoWidth = 6000, PhotoHeight = 4000;

// Something like a photograph: smooth shading with fine texture, so that both encoders work
// about as hard as on a real picture.
QImage Photograph() {
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    for (int y = 0; y < PhotoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < PhotoWidth; ++x) {
            const int texture = ((x * 7919 + y * 104729) >> 3) & 15;
            line[x] = qRgb((x / 24 + texture) & 255, (y / 16 + texture) & 255, ((x + y) / 40) & 255);
        }
    }
    return image;
}

struct Fixture {
    QTemporaryDir dir;
    QString jpeg, png;
    std::unique_ptr<WindowOverlay> window;

    Fixture() {
        const QImage photo = Photograph();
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
    const QImage photo = Photograph();
    for (auto _ : state) benchmark::DoNotOptimize(render::Reoriented(photo, render::RotateRight90).constBits());
}

void PlainCopy(benchmark::State& state) {
    const QImage photo = Photograph();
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

void DrawLinesRepaint(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    w.TP->setCurrentIndex(1);
    w.PenSize = 3;
    w.NotSmoothLines = false;
    w.EFvalue[2] = 3;
    for (int side = 0; side < 2; ++side) {
        w.Lines.BRCount[side] = WindowOverlay::MaxSegmentIndex;
        for (int n = 0; n <= WindowOverlay::MaxSegmentIndex; ++n) {
            const double t = n / 10000.0;
            w.Lines.BRLines[side][n] = {0.5 + 0.4 * std::cos(t * 60), 0.5 + 0.4 * std::sin(t * 50),
                                  0.5 + 0.4 * std::cos((t + 0.0001) * 60), 0.5 + 0.4 * std::sin((t + 0.0001) * 50),
                                  n % 100 == 0 ? 1.0 : 0.0};
        }
    }
    QImage surface(1024, 1024, QImage::Format_RGB32);
    for (auto _ : state) {
        framework::Graphics g(&surface);
        w.CVbr_Paint(0, g);
    }
    w.Lines.BRCount = {-1, -1};
    w.TP->setCurrentIndex(0);
}

}  // namespace

BENCHMARK_CAPTURE(BareDecode, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DropToShown, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareDecode, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DropToShown, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK(RotateRight90)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(ParameterChangeRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawLinesRepaint)->Unit(benchmark::kMillisecond);

// A benchmark must never wait on a dialog: messages go to the error stream.
class ConsolePlatform : public framework::QtPlatformServices {
public:
    void messageBox(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    framework::DialogButton messageDialog(QWidget*, const framework::MessageDialogText&) override {
        return framework::DialogButton::Cancel;
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    framework::SetPlatform(std::make_unique<ConsolePlatform>());
    render::AllowLargeImages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
