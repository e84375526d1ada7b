// What the hands feel, at display size 1024 with a 24-megapixel photograph on each side: the
// ghost pointer's update, a line segment drawn at once on both canvases, the hover test over
// 10,000 pairs, a point dragged with "Auto Fit" off (with the repaint it asks for), a release with
// Auto Fit and 100 pairs to both canvases repainted, the full repaint of both canvases holding
// 2 x 10,001 segments (with the transform unchanged and changed), and an overlay following a
// dragged point, the magnifier following the pointer, a release with Snap Partner.
// "kept:1" paints from the kept pictures, "kept:0" paints everything from scratch
// as before they were kept: the two side by side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImageWriter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "BenchSupport.h"
#include "tools/MagnifierWindow.h"
#include "tools/PairsWindow.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<WindowOverlay> window;

    Fixture() {
        const QString jpeg = dir.filePath("photo.jpg");
        QImageWriter(jpeg, "JPEG").write(bench::Photograph());
        window = std::make_unique<WindowOverlay>();
        window->ResizeWindow(1024);
        window->show();
        window->EFvalue[2] = 3;  // a slight rotation, so every mapping does real work
        for (int side = 0; side < 2; ++side) window->CVbr_DropObject(side, {{true, jpeg}});
        QApplication::processEvents();
    }
    void mode(int tab) {
        window->TP->setCurrentIndex(tab);
        QApplication::processEvents();
    }
};

Fixture& Shared() { return bench::SharedUntilTheEnd<Fixture>(); }

void GhostUpdate(benchmark::State& state) {
    Fixture& f = Shared();
    f.mode(2);
    int i = 0;
    for (auto _ : state) {
        ++i;
        f.window->CVbr_MouseMove(i & 1, 200 + (i & 511), 300 + ((i >> 3) & 255));
    }
}

void SegmentDrawnAtOnce(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    f.mode(1);
    w.PenSize = 2;
    w.CVbr_MouseDown(0, 100, 100);
    int i = 0;
    for (auto _ : state) {
        ++i;
        if (w.Lines.BRCount[0] == WindowOverlay::MaxSegmentIndex) w.Lines.BRCount[0] = 0;
        w.CVbr_MouseDrag(0, 100 + (i & 511), 100 + ((i * 7) & 511));
    }
    w.ClearLines(0);
}

void HoverOver10000Pairs(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    f.mode(0);
    for (int k = 0; k < 10000; ++k) {
        const double x = (k % 100) / 100.0, y = (k / 100) / 100.0;
        for (int side = 0; side < 2; ++side) {
            w.Points.PointBRx[side].push_back(x);
            w.Points.PointBRy[side].push_back(y);
        }
    }
    int i = 0;
    for (auto _ : state) {
        ++i;
        w.CVbr_MouseMove(1, (i * 13) & 1023, (i * 29) & 1023);
    }
    w.ClearAlignmentPoints();
}

void DragOnePointWithoutAutoFit(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    f.mode(0);
    w.menus().setChecked("ImageAutoFit", false);
    for (int k = 0; k < 20; ++k) w.Points.add(0, 0.05 * k, 0.5, *w.transform());
    w.CVbr_MouseMove(0, 512, 512);
    w.CVbr_MouseDown(0, 512, 512);
    int i = 0;
    for (auto _ : state) {
        ++i;
        w.CVbr_MouseDrag(0, 300 + (i & 255), 400 + (i & 127));
        QApplication::processEvents();  // the repaint the drag asked for
    }
    w.CVbr_MouseUp(0, 512, 512);
    w.menus().setChecked("ImageAutoFit", true);
    w.ClearAlignmentPoints();
}

void FullRepaintOfBothCanvasesWithAllLines(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    w.keepCanvasPictures = state.range(0) != 0;
    const bool transformChanges = state.range(1) != 0;
    f.mode(1);
    w.PenSize = 3;
    w.NotSmoothLines = false;
    for (int side = 0; side < 2; ++side) {
        w.Lines.BRCount[side] = WindowOverlay::MaxSegmentIndex;
        for (int n = 0; n <= WindowOverlay::MaxSegmentIndex; ++n) {
            const double t = n / 10000.0;
            w.Lines.BRLines[side][n] = {0.5 + 0.4 * std::cos(t * 60), 0.5 + 0.4 * std::sin(t * 50),
                                        0.5 + 0.4 * std::cos((t + 0.0001) * 60),
                                        0.5 + 0.4 * std::sin((t + 0.0001) * 50), n % 100 == 0 ? 1.0 : 0.0};
        }
    }
    QImage surface(1024, 1024, QImage::Format_RGB32);
    for (auto _ : state) {
        if (transformChanges) w.EFvalue[2] += 1e-9;
        for (int side = 0; side < 2; ++side) {
            framework::Graphics g(&surface);
            w.CVbr_Paint(side, g);
        }
    }
    w.Lines.BRCount = {-1, -1};
    w.keepCanvasPictures = true;
}

// 100 pairs placed (their red points a little off); each round a point picked up and released a
// little aside: the fit, then both canvases repainted (the press not counted).
void TimeReleasesAmong100Pairs(benchmark::State& state, WindowOverlay& w) {
    for (int k = 0; k < 100; ++k) w.Points.add(0, 0.1 + 0.08 * (k % 10), 0.1 + 0.08 * (k / 10), *w.transform());
    for (int k = 0; k < 100; ++k) w.Points.PointBRx[1][k] += 0.002 * ((k * 7) % 5);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int x = 102 + (i % 2) * 3;
        w.CVbr_MouseMove(0, x, 102);
        w.CVbr_MouseDown(0, x, 102);
        ++i;
        state.ResumeTiming();
        w.CVbr_MouseUp(0, 102 + (i % 2) * 3, 102);
        QApplication::processEvents();
    }
    w.ClearAlignmentPoints();
}

void ReleaseWithAutoFitAnd100Pairs(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    w.keepCanvasPictures = state.range(0) != 0;
    f.mode(0);
    TimeReleasesAmong100Pairs(state, w);
    w.keepCanvasPictures = true;
}

// The same release, the transform fitted as each model (0 the twelve parameters: the anchor in
// this run, 1 projective, 2 thin-plate spline), the canvases' pictures kept.
void ReleaseWithAModel(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    f.mode(0);
    const char* items[] = {"ToolsModelParameters", "ToolsModelProjective", "ToolsModelSpline"};
    w.menus().choose(items[state.range(0)]);
    TimeReleasesAmong100Pairs(state, w);
    w.menus().choose(items[0]);
}

// The other image laid over both canvases at 50 %, a point of 100 pairs dragged with Auto Fit on:
// each step fits and repaints both canvases with the overlay.
void OverlayFollowingADraggedPoint(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    f.mode(0);
    for (int k = 0; k < 100; ++k) w.Points.add(0, 0.1 + 0.08 * (k % 10), 0.1 + 0.08 * (k / 10), *w.transform());
    w.setView(render::CanvasViews::Overlay, true);
    QApplication::processEvents();
    w.CVbr_MouseMove(0, 102, 102);
    w.CVbr_MouseDown(0, 102, 102);
    int i = 0;
    for (auto _ : state) {
        ++i;
        w.CVbr_MouseDrag(0, 102 + (i & 15), 102 + ((i >> 4) & 15));
        QApplication::processEvents();
    }
    w.CVbr_MouseUp(0, 102, 102);
    w.setView(render::CanvasViews::Overlay, false);
    w.ClearAlignmentPoints();
}

// A point of 1,000 pairs dragged with Auto Fit on and a projective model chosen, the pairs
// window closed (0) and open (1): open, each step's figures (residuals, leave-one-out errors and
// the models compared) are brought up to date as well.
void DragWithThePairsWindow(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    f.mode(0);
    for (int k = 0; k < 1000; ++k) {
        const double x = 0.1 + 0.8 * ((k * 37) % 1000) / 1000.0, y = 0.1 + 0.8 * ((k * 91) % 1000) / 1000.0;
        w.Points.add(0, x, y, *w.transform());
        w.Points.PointBRx[1].back() += 0.002 * std::sin(17.0 * k);  // placed by hand: a little off
    }
    w.menus().choose("ToolsModelProjective");
    if (state.range(0) != 0) w.showPairsWindow();
    QApplication::processEvents();
    const int x0 = int(w.Points.PointBRx[0][0] * 1024), y0 = int(w.Points.PointBRy[0][0] * 1024);
    w.CVbr_MouseMove(0, x0, y0);
    w.CVbr_MouseDown(0, x0, y0);
    int i = 0;
    for (auto _ : state) {
        ++i;
        w.CVbr_MouseDrag(0, x0 + (i & 7), y0 + ((i >> 3) & 7));
        QApplication::processEvents();
    }
    w.CVbr_MouseUp(0, x0, y0);
    if (state.range(0) != 0) w.components().pairsWindow->hide();
    w.menus().choose("ToolsModelParameters");
    w.ClearAlignmentPoints();
}

// The pointer moved over the blue canvas in navigate mode with the magnifier showing the original
// pixels around it on both sides, each lens read and painted at once ("zoom:0": the magnifier
// closed, the hover alone: the anchor).
void MagnifierFollowingThePointer(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    f.mode(2);
    const int zoom = int(state.range(0));
    if (zoom > 0) {
        w.showMagnifier();
        w.waitForOriginalPixels();
        w.components().magnifier->setZoom(zoom);
    }
    int i = 0;
    for (auto _ : state) {
        ++i;
        w.CVbr_MouseMove(0, 300 + (i & 63), 400 + ((i >> 6) & 63));
        if (zoom > 0) {
            // Painted into a picture of each lens, as the screen would be.
            benchmark::DoNotOptimize(w.components().magnifier->lens(0)->grab());
            benchmark::DoNotOptimize(w.components().magnifier->lens(1)->grab());
        }
    }
    if (zoom > 0) w.components().magnifier->hide();
}

// A release in Define Alignment with Auto Fit and 100 pairs, with Snap Partner off (0) and on (1):
// on, the partner is matched in the original pixels and fitted again.
void ReleaseWithSnapPartner(benchmark::State& state) {
    Fixture& f = Shared();
    WindowOverlay& w = *f.window;
    f.mode(0);
    w.waitForOriginalPixels();
    if (state.range(0) != 0) w.menus().choose("ToolsSnapPartner");
    TimeReleasesAmong100Pairs(state, w);
    if (state.range(0) != 0) w.menus().choose("ToolsSnapPartner");
}

}  // namespace

BENCHMARK(GhostUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(SegmentDrawnAtOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(HoverOver10000Pairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(DragOnePointWithoutAutoFit)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullRepaintOfBothCanvasesWithAllLines)
    ->ArgNames({"kept", "transform_changed"})
    ->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReleaseWithAutoFitAnd100Pairs)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReleaseWithAModel)->ArgName("model")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(OverlayFollowingADraggedPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(DragWithThePairsWindow)->ArgName("open")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MagnifierFollowingThePointer)->ArgName("zoom")->Arg(0)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReleaseWithSnapPartner)->ArgName("snap")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
