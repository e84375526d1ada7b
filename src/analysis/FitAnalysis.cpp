#include "analysis/FitAnalysis.h"
#include "analysis/ModelAdvice.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>


namespace analysis {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// x' = a x + b y + c for the matrix's two rows.
TransformSummary Summarise(const AnalysisInput& in) {
    TransformSummary s;
    const geometry::ImageFrame& blue = in.frames[0];
    const geometry::ImageFrame& red = in.frames[1];
    s.inImagePixels = blue.valid() && red.valid();
    const double S = in.canvasSize;
    // Without both images, canvas pixels stand for image pixels.
    const geometry::ImageFrame canvas{S, S};
    const std::optional<std::array<double, 6>> matrix =
        in.mapping->affine(0, s.inImagePixels ? blue : canvas, s.inImagePixels ? red : canvas);
    if (!matrix) {
        s.affine = false;
        return s;
    }
    s.matrix = *matrix;
    // M = R(angle) [[sx, k], [0, sy]]: the first column gives the rotation and sx.
    const double a = s.matrix[0], b = s.matrix[1], c = s.matrix[3], d = s.matrix[4];
    const double sx = std::hypot(a, c);
    const double angle = std::atan2(c, a);
    const double k = std::cos(angle) * b + std::sin(angle) * d;
    const double sy = -std::sin(angle) * b + std::cos(angle) * d;
    s.rotationDegrees = angle * 180 / 3.141592653589793;
    s.scaleX = sx * 100;
    s.scaleY = sy * 100;
    s.shear = sy != 0 ? k / sy : NaN;
    s.shiftX = s.matrix[2];
    s.shiftY = s.matrix[5];
    return s;
}

constexpr int MaxSuspectRounds = 8;

// Leave-one-out errors in closed form: with the affine least-squares fit red = [bx by 1] B over
// the pairs taken and the hat matrix H = X (X'X)^-1 X', pair i's own fit leaves residual e_i,
// and the fit without it would leave e_i / (1 - h_ii). A pair not taken gets its distance from
// the fit of those taken. NaN where the fit is not determined.
// The affine least-squares fit red = [bx by 1] B over the pairs taken: B and (X'X)^-1, which
// gives each pair's leverage h = x' (X'X)^-1 x. None for fewer than `least` pairs or points all
// on a line.
struct AffineLeastSquares {
    Eigen::Matrix3d inverse;
    Eigen::Matrix<double, 3, 2> beta;
    int pairs = 0;
};
template <typename Taken>
std::optional<AffineLeastSquares> FitTaken(const geometry::AlignmentPairs& pairs, Taken taken, int least) {
    Eigen::Matrix3d xtx = Eigen::Matrix3d::Zero();
    Eigen::Matrix<double, 3, 2> xty = Eigen::Matrix<double, 3, 2>::Zero();
    int m = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (!taken(k)) continue;
        const Eigen::Vector3d x(pairs.blueX[k], pairs.blueY[k], 1);
        xtx += x * x.transpose();
        xty.col(0) += x * pairs.redX[k];
        xty.col(1) += x * pairs.redY[k];
        ++m;
    }
    const Eigen::FullPivLU<Eigen::Matrix3d> lu(xtx);
    if (m < std::max(least, 3) || lu.rank() < 3) return std::nullopt;
    AffineLeastSquares fit;
    fit.inverse = lu.inverse();
    fit.beta = fit.inverse * xty;
    fit.pairs = m;
    return fit;
}

template <typename Taken>
std::vector<double> LeaveOneOut(const geometry::AlignmentPairs& pairs, Taken taken) {
    const std::size_t n = pairs.size();
    std::vector<double> errors(n, NaN);
    const std::optional<AffineLeastSquares> fit = FitTaken(pairs, taken, 3);
    if (!fit) return errors;
    const Eigen::Matrix3d& inverse = fit->inverse;
    const Eigen::Matrix<double, 3, 2>& beta = fit->beta;
    for (std::size_t k = 0; k < n; ++k) {
        const Eigen::Vector3d x(pairs.blueX[k], pairs.blueY[k], 1);
        const Eigen::Vector2d predicted = beta.transpose() * x;
        const double error = std::hypot(pairs.redX[k] - predicted[0], pairs.redY[k] - predicted[1]);
        if (!taken(k)) {
            errors[k] = error;
            continue;
        }
        const double leverage = x.dot(inverse * x);
        if (1 - leverage > 1e-9) errors[k] = error / (1 - leverage);  // else the others do not fix its place
    }
    return errors;
}

// The externally studentised residual of each kept pair under the affine fit of the kept pairs:
// its distance from where the fit of the others puts it, d = |e| / (1 - h), against the scatter
// s of those others and the uncertainty of the prediction at its place, t^2 = d^2 (1 - h) / s^2
// (t^2 / 2 follows an F distribution with 2 and 2 (m - 4) degrees of freedom). A pair merely far
// from the others has a large d but a large h too, and the others' scatter decides; a pair off
// among its neighbours has a small h and stands out. Returns the pair with the largest t when t
// is at least SuspectT and d exceeds a canvas pixel (less is not worth a look), else n. Fewer
// than five pairs leave the others' scatter undetermined: none is returned.
// The scatter is taken as at least half a canvas pixel along each axis: clicks fall on whole
// canvas pixels and hands are no finer, while a scatter estimated from a few pairs can come out
// far below that by chance and make a pair a pixel off look like an outlier.
constexpr double SuspectT = 4.0;
constexpr double LeastScatter = 0.5;  // canvas pixels, along each axis
std::size_t MostSuspect(const geometry::AlignmentPairs& pairs, const std::vector<bool>& kept, double canvasPixel) {
    const double minimumVariance = std::pow(LeastScatter * canvasPixel, 2);
    const std::size_t n = pairs.size();
    const std::optional<AffineLeastSquares> fit = FitTaken(pairs, [&](std::size_t k) { return bool(kept[k]); }, 5);
    if (!fit) return n;
    const Eigen::Matrix3d& inverse = fit->inverse;
    const Eigen::Matrix<double, 3, 2>& beta = fit->beta;
    const int m = fit->pairs;
    std::vector<double> squared(n, 0), leverage(n, 0);
    double sse = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (!kept[k]) continue;
        const Eigen::Vector3d x(pairs.blueX[k], pairs.blueY[k], 1);
        const Eigen::Vector2d predicted = beta.transpose() * x;
        squared[k] = std::pow(pairs.redX[k] - predicted[0], 2) + std::pow(pairs.redY[k] - predicted[1], 2);
        leverage[k] = x.dot(inverse * x);
        sse += squared[k];
    }
    const double freedom = 2.0 * (m - 4);  // of the fit without the pair
    std::size_t worst = n;
    double worstT2 = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (!kept[k] || 1 - leverage[k] < 1e-9) continue;  // the others do not fix its place
        const double deletedSquared = squared[k] / (1 - leverage[k]);  // d^2 (1 - h)
        const double distance = std::sqrt(squared[k]) / (1 - leverage[k]);
        const double othersVariance = std::max(std::max(sse - deletedSquared, 0.0) / freedom, minimumVariance);
        const double t2 = deletedSquared / othersVariance;
        if (distance > canvasPixel && t2 >= SuspectT * SuspectT && t2 > worstT2) {
            worst = k;
            worstT2 = t2;
        }
    }
    return worst;
}

// The used pairs alone, and where each stands among all pairs.
struct UsedOnly {
    std::array<std::vector<double>, 4> coordinates;
    std::vector<std::size_t> index;
    geometry::AlignmentPairs view() const {
        return {coordinates[0], coordinates[1], coordinates[2], coordinates[3]};
    }
};
template <typename Used>
UsedOnly PairsUsed(const geometry::AlignmentPairs& pairs, Used used) {
    UsedOnly out;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (!used(k)) continue;
        out.coordinates[0].push_back(pairs.blueX[k]), out.coordinates[1].push_back(pairs.blueY[k]);
        out.coordinates[2].push_back(pairs.redX[k]), out.coordinates[3].push_back(pairs.redY[k]);
        out.index.push_back(k);
    }
    return out;
}

// Each model's leave-one-out RMS (canvas pixels) where the pairs determine it with one to spare,
// and the one they support (see ModelAdvice). The spline's figure past a thousand pairs is that of
// a spline through every k-th of them, a thousand in all: its own over every pair would hold up
// every change while the table is open (a fifteenth of a second at a thousand, growing with their
// square).
constexpr std::size_t MostSplinePairsCompared = 1000;
void CompareModels(const UsedOnly& used, double S, double smoothing, FitReport& report) {
    using geometry::ModelKind;
    std::vector<std::pair<ModelKind, double>> scores;
    for (ModelKind kind : {ModelKind::Similarity, ModelKind::Affine, ModelKind::Projective, ModelKind::Polynomial2,
                           ModelKind::Polynomial3, ModelKind::ThinPlateSpline}) {
        if (used.index.size() <= static_cast<std::size_t>(geometry::FewestPairs(kind))) continue;
        UsedOnly sample;
        const UsedOnly* compared = &used;
        if (kind == ModelKind::ThinPlateSpline && used.index.size() > MostSplinePairsCompared) {
            const std::size_t step = (used.index.size() + MostSplinePairsCompared - 1) / MostSplinePairsCompared;
            for (std::size_t i = 0; i < used.index.size(); i += step) {
                for (int c = 0; c < 4; ++c) sample.coordinates[c].push_back(used.coordinates[c][i]);
                sample.index.push_back(used.index[i]);
            }
            compared = &sample;
            report.splineSampled = static_cast<int>(sample.index.size());
        }
        double sum = 0;
        int counted = 0;
        for (double e : geometry::LeaveOneOut(kind, compared->view(), smoothing))
            if (std::isfinite(e)) sum += e * e * S * S, ++counted;
        if (counted > 0) {
            report.models.push_back({kind, std::sqrt(sum / counted)});
            scores.push_back({kind, report.models.back().leaveOneOutRms});
        }
    }
    const ModelAdvice advice = AdviseModel(used.view(), S, scores);
    report.tooFewToTell = advice.tooFew;
    for (std::size_t i = 0; i < report.models.size(); ++i)
        if (advice.supported && report.models[i].kind == *advice.supported) report.supportedModel = static_cast<int>(i);
}

}  // namespace

FitReport Analyse(const AnalysisInput& in) {
    FitReport report;
    const std::size_t n = in.pairs.size();
    const double S = in.canvasSize;
    const geometry::ImageFrame& red = in.frames[1];
    const double redEdge = red.valid() ? red.edge() : NaN;  // red image pixels per canvas fraction
    report.pairs.resize(n);
    auto used = [&](std::size_t k) { return k >= in.used.size() || in.used[k]; };

    // Residuals under the current transform.
    double sumSquares = 0;
    for (std::size_t k = 0; k < n; ++k) {
        PairFigures& p = report.pairs[k];
        p.used = used(k);
        p.needsAttention = k < in.needsAttention.size() && in.needsAttention[k];
        double x = in.pairs.blueX[k], y = in.pairs.blueY[k];
        if (!in.mapping->map(x, y, 0)) x = y = NaN;  // no partner there: no figure
        const double distance = std::hypot(in.pairs.redX[k] - x, in.pairs.redY[k] - y);
        p.residualCanvas = distance * S;
        p.residualImage = distance * redEdge;
        p.grade = p.residualCanvas <= GoodResidual ? Grade::Good
                  : p.residualCanvas >= PoorResidual ? Grade::Poor
                                                     : Grade::Fair;
        if (p.used) {
            ++report.usedCount;
            sumSquares += p.residualCanvas * p.residualCanvas;
        }
    }
    const int m = report.usedCount;
    report.fittedParameters = in.model ? geometry::FittedParameters(*in.model, m)
                                       : m == 0 ? 0 : m == 1 ? 2 : m == 2 ? 4 : 6;
    report.rmsCanvas = m > 0 ? std::sqrt(sumSquares / m) : NaN;
    const int freedom = 2 * m - report.fittedParameters;
    report.meanErrorCanvas = freedom > 0 ? std::sqrt(sumSquares / freedom) : NaN;
    report.rmsImage = report.rmsCanvas / S * redEdge;
    report.meanErrorImage = report.meanErrorCanvas / S * redEdge;

    report.transform = Summarise(in);
    if (in.model) {
        report.modelName = geometry::ModelName(*in.model);
        report.description = geometry::Describe(*in.mapping);
        report.interpolates = *in.model == geometry::ModelKind::ThinPlateSpline && in.smoothing == 0;
    }
    if (in.residualsOnly) {
        for (PairFigures& p : report.pairs) p.leaveOneOutCanvas = p.leaveOneOutImage = NaN;
        return report;
    }

    // Leave-one-out errors of the used pairs, in canvas fractions; pairs not used get the
    // prediction error of the fit of all used pairs.
    // With a model, its own leave-one-out; a pair not used is as far from the fit of the used
    // pairs as the transform, fitted to them, puts it.
    const UsedOnly usedOnly = PairsUsed(in.pairs, used);
    std::vector<double> errors;
    if (in.model) {
        errors.assign(n, NaN);
        const std::vector<double> own = geometry::LeaveOneOut(*in.model, usedOnly.view(), in.smoothing);
        for (std::size_t i = 0; i < usedOnly.index.size(); ++i) errors[usedOnly.index[i]] = own[i];
        for (std::size_t k = 0; k < n; ++k)
            if (!used(k)) errors[k] = report.pairs[k].residualCanvas / S;
    } else {
        errors = LeaveOneOut(in.pairs, [&](std::size_t k) { return used(k); });
    }
    std::vector<double> leaveOneOut;
    for (std::size_t k = 0; k < n; ++k) {
        PairFigures& p = report.pairs[k];
        p.leaveOneOutCanvas = errors[k] * S;
        p.leaveOneOutImage = errors[k] * redEdge;
    }

    // Suspect: pairs the others' fit cannot account for (below); each found is set aside and the
    // rest judged again without it, a few rounds at most.
    // Judged against an affine fit: for a model richer than that, its own leave-one-out errors
    // are the figure to look at.
    std::vector<bool> kept(n);
    for (std::size_t k = 0; k < n; ++k) kept[k] = used(k);
    const bool affineJudge = !in.model || *in.model <= geometry::ModelKind::Affine;
    for (int r = 0; affineJudge && r < MaxSuspectRounds; ++r) {
        const std::size_t worst = MostSuspect(in.pairs, kept, 1.0 / S);
        if (worst == n) break;
        report.pairs[worst].suspect = true;
        kept[worst] = false;
    }
    if (in.compareModels) CompareModels(usedOnly, S, in.smoothing, report);
    return report;
}

OwnedAnalysisInput::OwnedAnalysisInput(const geometry::AlignmentPairs& from, std::size_t count)
    : pairs{std::vector<double>(from.blueX.begin(), from.blueX.end()), std::vector<double>(from.blueY.begin(), from.blueY.end()),
            std::vector<double>(from.redX.begin(), from.redX.end()), std::vector<double>(from.redY.begin(), from.redY.end())},
      used(new bool[count + 1]()), needsAttention(new bool[count + 1]()) {
    input.pairs = {pairs[0], pairs[1], pairs[2], pairs[3]};
    input.used = {used.get(), count};
    input.needsAttention = {needsAttention.get(), count};
}

}  // namespace analysis
