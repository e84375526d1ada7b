#include "analysis/ModelAdvice.h"

#include <algorithm>
#include <cmath>

namespace analysis {

namespace {

using geometry::ModelKind;

constexpr double Significance = 0.01;
constexpr double ScatterFloor = 0.25;     // canvas pixels
constexpr int FewestForSpline = 15;
constexpr double SplineClearlyBetter = 0.67;  // its leave-one-out RMS below this share of the others'

// The regularised incomplete beta function I_x(a, b), by its continued fraction (Lentz).
double IncompleteBeta(double x, double a, double b) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    if (x > (a + 1) / (a + b + 2)) return 1 - IncompleteBeta(1 - x, b, a);
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x)) / a;
    constexpr double Tiny = 1e-300;
    double c = 1, d = 1 - (a + b) * x / (a + 1);
    d = 1 / (std::abs(d) < Tiny ? Tiny : d);
    double f = d;
    for (int m = 1; m < 300; ++m) {
        for (int half = 0; half < 2; ++half) {
            const double numerator = half == 0 ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                                               : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
            d = 1 + numerator * d;
            d = 1 / (std::abs(d) < Tiny ? Tiny : d);
            c = 1 + numerator / c;
            if (std::abs(c) < Tiny) c = Tiny;
            f *= c * d;
        }
        if (std::abs(c * d - 1) < 1e-12) break;
    }
    return front * f;
}

bool Contains(ModelKind rich, ModelKind plain) {
    if (plain == ModelKind::Similarity) return rich != ModelKind::Similarity;
    if (plain == ModelKind::Affine) return rich > ModelKind::Affine && rich != ModelKind::ThinPlateSpline;
    if (plain == ModelKind::Polynomial2) return rich == ModelKind::Polynomial3;
    return false;
}

struct Fitted {
    ModelKind kind;
    double squares;  // canvas pixels squared
    int freedom;     // 2 n - parameters
    double variance() const { return squares / freedom; }
};

// Whether `rich` explains the pairs better than `plain` by more than its extra parameters and the
// scatter allow.
bool Better(const Fitted& rich, const Fitted& plain) {
    const double scatter = std::max(rich.variance(), ScatterFloor * ScatterFloor);
    const int extra = plain.freedom - rich.freedom;
    const double f = std::max(0.0, plain.squares - rich.squares) / extra / scatter;
    return FTail(f, extra, rich.freedom) < Significance;
}

}  // namespace

double FTail(double f, double d1, double d2) {
    if (!(f > 0)) return 1;
    return IncompleteBeta(d2 / (d2 + d1 * f), d2 / 2, d1 / 2);
}

ModelAdvice AdviseModel(const geometry::AlignmentPairs& pairs, double S,
                        const std::vector<std::pair<ModelKind, double>>& leaveOneOutRms) {
    ModelAdvice advice;
    const int n = static_cast<int>(pairs.size());
    std::vector<Fitted> fitted;
    for (ModelKind kind : {ModelKind::Similarity, ModelKind::Affine, ModelKind::Projective, ModelKind::Polynomial2,
                           ModelKind::Polynomial3}) {
        const int freedom = 2 * n - geometry::FittedParameters(kind, n);
        if (freedom <= 0 || n < geometry::FewestPairs(kind)) {
            advice.tooFew.push_back(kind);
            continue;
        }
        const geometry::ModelFit fit = geometry::FitModel(kind, pairs);
        if (!fit.mapping || fit.kind != kind) continue;  // not determined by these pairs
        double squares = 0;
        for (int i = 0; i < n; ++i) {
            double u = pairs.blueX[i], v = pairs.blueY[i];
            if (!fit.mapping->map(u, v, 0)) u = v = NAN;
            squares += ((u - pairs.redX[i]) * (u - pairs.redX[i]) + (v - pairs.redY[i]) * (v - pairs.redY[i])) * S * S;
        }
        if (std::isfinite(squares)) fitted.push_back({kind, squares, freedom});
    }
    if (fitted.empty()) return advice;
    // From the plainest: a richer model takes over when it beats the one supported so far (or,
    // outside its family, the plainest of its family) and explains the pairs better than it.
    const Fitted* best = &fitted.front();
    for (const Fitted& rich : fitted) {
        if (&rich == best) continue;
        if (Contains(rich.kind, best->kind)) {
            if (Better(rich, *best)) best = &rich;
            continue;
        }
        const auto base = std::find_if(fitted.begin(), fitted.end(), [&](const Fitted& f) {
            return f.kind == ModelKind::Affine;
        });
        if (base != fitted.end() && Better(rich, *base) && rich.variance() < best->variance()) best = &rich;
    }
    advice.supported = best->kind;

    // The spline: when the best of the others leaves the pairs beyond their scatter floor, and it
    // predicts each pair from the others clearly better.
    if (n < FewestForSpline) {
        advice.tooFew.push_back(ModelKind::ThinPlateSpline);
        return advice;
    }
    double spline = NAN, other = NAN;
    for (const auto& [kind, rms] : leaveOneOutRms) {
        if (kind == ModelKind::ThinPlateSpline) spline = rms;
        if (kind == best->kind) other = rms;
    }
    const bool misfit = FTail(best->variance() / (ScatterFloor * ScatterFloor), best->freedom, 1e9) < Significance;
    if (misfit && spline < SplineClearlyBetter * other) advice.supported = ModelKind::ThinPlateSpline;
    return advice;
}

}  // namespace analysis
