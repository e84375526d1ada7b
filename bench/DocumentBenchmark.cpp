// The alignment as a document, with 1,000 pairs and 2 x 10,001 line segments (images left out):
// writing and reading its file, opening it into the window, and what keeping the recovery file
// costs the interface thread (the snapshot handed to the writer thread), beside a mouse event it
// must not delay.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <random>

#include "BenchSupport.h"
#include "document/AlignmentFile.h"
#include "document/RecoveryStore.h"
#include "document/AlignmentSession.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

namespace {

document::Alignment LargeAlignment() {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    document::Alignment a;
    for (int k = 0; k < 1000; ++k)
        for (int side = 0; side < 2; ++side) {
            a.pointX[side].push_back(fraction(random));
            a.pointY[side].push_back(fraction(random));
        }
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k <= interaction::LineStore::MaxSegmentIndex; ++k)
            a.lines[side].push_back({fraction(random), fraction(random), fraction(random), fraction(random),
                                     k % 50 == 0 ? 1.0 : 0.0});
    return a;
}

struct Files {
    QTemporaryDir dir;
    document::Alignment alignment = LargeAlignment();
    QString path = dir.filePath("large.tessaro");
    Files() { document::WriteAlignmentFile(path, alignment); }
};

Files& Shared() {
    static Files files;
    return files;
}

void SaveAlignment(benchmark::State& state) {
    Files& f = Shared();
    for (auto _ : state) {
        const QString error = document::WriteAlignmentFile(f.dir.filePath("saved.tessaro"), f.alignment);
        if (!error.isEmpty()) state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(SaveAlignment)->Unit(benchmark::kMillisecond);

void EncodeAlignment(benchmark::State& state) {
    Files& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(document::EncodeAlignment(f.alignment, f.path));
}
BENCHMARK(EncodeAlignment)->Unit(benchmark::kMillisecond);

void ReadAlignment(benchmark::State& state) {
    Files& f = Shared();
    for (auto _ : state) {
        const document::DecodedAlignment decoded = document::ReadAlignmentFile(f.path);
        if (!decoded.alignment) state.SkipWithError(qPrintable(decoded.error));
    }
}
BENCHMARK(ReadAlignment)->Unit(benchmark::kMillisecond);

struct Window {
    std::unique_ptr<WindowOverlay> window = std::make_unique<WindowOverlay>();
    QTemporaryDir state;
    Window() {
        window->ResizeWindow(1024);
        window->show();
        QApplication::processEvents();
    }
};

Window& SharedWindow() { return bench::SharedUntilTheEnd<Window>(); }

// File › Open Alignment from the file to the workspace holding it (images excluded), and with
// the repaint of both canvases that it asks for (2 x 10,001 segments at display size 1024).
void OpenAlignmentIntoTheWindow(benchmark::State& state) {
    Files& f = Shared();
    WindowOverlay& w = *SharedWindow().window;
    const bool repaint = state.range(0) != 0;
    for (auto _ : state) {
        if (!w.components().session.open(f.path)) state.SkipWithError("not opened");
        if (repaint) QApplication::processEvents();
        state.PauseTiming();
        if (!repaint) QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenAlignmentIntoTheWindow)->ArgName("repainted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The interface thread's share of a recovery write: the snapshot of the workspace, handed over.
void RecoverySnapshot(benchmark::State& state) {
    Files& f = Shared();
    Window& shared = SharedWindow();
    WindowOverlay& w = *shared.window;
    w.components().session.open(f.path);
    document::RecoveryWriter writer(shared.state.filePath("recovery.tessaro"));
    for (auto _ : state) writer.post(w.currentAlignment());
    writer.flush();
    state.counters["files_written"] = writer.written();
}
BENCHMARK(RecoverySnapshot)->Unit(benchmark::kMicrosecond);

// A hover over the canvas of that workspace while the writer thread is busy writing it.
void MouseMoveWhileWriting(benchmark::State& state) {
    Files& f = Shared();
    Window& shared = SharedWindow();
    WindowOverlay& w = *shared.window;
    w.components().session.open(f.path);
    document::RecoveryWriter writer(shared.state.filePath("recovery.tessaro"));
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (i % 64 == 0) writer.post(w.currentAlignment());
        state.ResumeTiming();
        ++i;
        w.CVbr_MouseMove(i & 1, 100 + (i & 511), 300 + ((i >> 3) & 255));
    }
    writer.flush();
}
BENCHMARK(MouseMoveWhileWriting)->Unit(benchmark::kMicrosecond);

void MouseMoveAlone(benchmark::State& state) {
    Files& f = Shared();
    WindowOverlay& w = *SharedWindow().window;
    w.components().session.open(f.path);
    int i = 0;
    for (auto _ : state) {
        ++i;
        w.CVbr_MouseMove(i & 1, 100 + (i & 511), 300 + ((i >> 3) & 255));
    }
}
BENCHMARK(MouseMoveAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
