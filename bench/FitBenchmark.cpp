// The best-fit search at growing numbers of pairs, the program's fast path beside the plain
// transcription of the algorithms (run with --benchmark_repetitions=5 and compare medians; running
// them interleaved in one loop slows the transcription after the vector code and flatters the
// ratio). "Typical" pairs come from a transform with a little noise and
// converge in a few dozen sweeps; "full" pairs no transform fits, so the search runs all 100.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <array>
#include <random>
#include <vector>

#include "analysis/FitAnalysis.h"
#include "geometry/BestFit.h"
#include "geometry/PreciseFit.h"
#include "geometry/TransformModels.h"
#include "reference/ReferenceFit.h"

namespace {

struct Pairs {
    std::array<std::vector<double>, 2> x, y;
    geometry::AlignmentPairs view() const { return {x[0], y[0], x[1], y[1]}; }
    reference::Pairs reference() const { return {x, y}; }
};

Pairs MakePairs(int count, bool fitsATransform) {
    std::mt19937_64 random(static_cast<unsigned>(count) * 2 + fitsATransform);
    std::uniform_real_distribution<double> coordinate(0, 1), noise(-0.002, 0.002);
    const std::vector<double> truth{3, -2, 4, 103, 98, -2, 100, 101, 2, 0, -1, 1};
    Pairs pairs;
    for (int i = 0; i < count; ++i) {
        const double bx = coordinate(random), by = coordinate(random);
        double rx = bx, ry = by;
        if (fitsATransform) {
            reference::AnyShift(truth, rx, ry, 0, true);
            rx += noise(random);
            ry += noise(random);
        } else {
            // Strongly curved: no transform of the family comes close, and the search keeps
            // finding improvements until its sweep limit.
            rx = 20 * bx * bx * bx;
            ry = by + 30 * bx * bx;
        }
        pairs.x[0].push_back(bx);
        pairs.y[0].push_back(by);
        pairs.x[1].push_back(rx);
        pairs.y[1].push_back(ry);
    }
    return pairs;
}

void FastFit(benchmark::State& state, bool typical) {
    const Pairs pairs = MakePairs(static_cast<int>(state.range(0)), typical);
    int sweeps = 0;
    for (auto _ : state) {
        const geometry::FitResult fit = geometry::FitAlignment(pairs.view());
        sweeps = fit.sweeps.value_or(0);
        benchmark::DoNotOptimize(fit.parameters);
    }
    state.counters["sweeps"] = sweeps;
}

void ReferenceFit(benchmark::State& state, bool typical) {
    const Pairs pairs = MakePairs(static_cast<int>(state.range(0)), typical);
    int sweeps = 0;
    for (auto _ : state) {
        const reference::Fit fit = reference::FindAlignment(pairs.reference());
        sweeps = fit.sweeps;
        benchmark::DoNotOptimize(fit.parameters);
    }
    state.counters["sweeps"] = sweeps;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {3, 10, 100, 1000, 10000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

// The pairs table's figures: residuals, RMS, mean error, leave-one-out errors (closed form) and
// suspects, and the transform in plain words.
void PairsTableFigures(benchmark::State& state) {
    const Pairs pairs = MakePairs(static_cast<int>(state.range(0)), true);
    const geometry::FitResult fit = geometry::FitAlignment(pairs.view());
    analysis::AnalysisInput input;
    input.pairs = pairs.view();
    input.mapping = geometry::MappingOf(fit.parameters);
    input.canvasSize = 1024;
    input.frames = {geometry::ImageFrame{6000, 4000}, geometry::ImageFrame{6000, 4000}};
    for (auto _ : state) benchmark::DoNotOptimize(analysis::Analyse(input));
}

// Precise Fit's polish of the search's result, the search itself excluded.
void PreciseFitPolish(benchmark::State& state) {
    const Pairs pairs = MakePairs(static_cast<int>(state.range(0)), true);
    const geometry::FitResult fit = geometry::FitAlignment(pairs.view());
    for (auto _ : state) benchmark::DoNotOptimize(geometry::PolishFit(pairs.view(), fit.parameters));
}

}  // namespace

// Each transform model fitted to the pairs, and every pair's leave-one-out error, as the pairs
// table asks for them (range(0): the model, range(1): the pairs).
void ModelFitAndLeaveOneOut(benchmark::State& state) {
    const auto kind = static_cast<geometry::ModelKind>(state.range(0));
    const Pairs pairs = MakePairs(static_cast<int>(state.range(1)), true);
    for (auto _ : state) {
        const geometry::ModelFit fit = geometry::FitModel(kind, pairs.view());
        if (!fit.mapping) state.SkipWithError(fit.problem.c_str());
        benchmark::DoNotOptimize(geometry::LeaveOneOut(kind, pairs.view()));
    }
    state.SetLabel(geometry::ModelName(kind));
}

// The anchor of the spline's fit: a plain dense LU solve of a system of its size.
void DenseSolve(benchmark::State& state) {
    const Eigen::Index n = state.range(0) + 3;
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> entry(-1, 1);
    Eigen::MatrixXd A(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j) A(i, j) = entry(random) + (i == j ? n : 0);
    const Eigen::MatrixXd b = Eigen::MatrixXd::Ones(n, 2);
    for (auto _ : state) benchmark::DoNotOptimize(Eigen::PartialPivLU<Eigen::MatrixXd>(A).solve(b));
}

BENCHMARK(ModelFitAndLeaveOneOut)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {500}})
    ->Args({6, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DenseSolve)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(PairsTableFigures)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PreciseFitPolish)->Arg(3)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FastFit, typical, true)->Apply(Sizes);
BENCHMARK_CAPTURE(ReferenceFit, typical, true)->Apply(Sizes);
BENCHMARK_CAPTURE(FastFit, full_100_sweeps, false)->Apply(Sizes);
BENCHMARK_CAPTURE(ReferenceFit, full_100_sweeps, false)->Apply(Sizes);

BENCHMARK_MAIN();
