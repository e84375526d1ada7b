#include "analysis/FitAnalysis.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Transform.h"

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
    s.matrix = geometry::PixelAffine(in.parameters, 0, s.inImagePixels ? blue : canvas, s.inImagePixels ? red : canvas);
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
template <typename Taken>
std::vector<double> LeaveOneOut(const geometry::AlignmentPairs& pairs, Taken taken) {
    const std::size_t n = pairs.size();
    std::vector<double> errors(n, NaN);
    Eigen::Matrix3d xtx = Eigen::Matrix3d::Zero();
    Eigen::Matrix<double, 3, 2> xty = Eigen::Matrix<double, 3, 2>::Zero();
    int m = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (!taken(k)) continue;
        const Eigen::Vector3d x(pairs.blueX[k], pairs.blueY[k], 1);
        xtx += x * x.transpose();
        xty.col(0) += x * pairs.redX[k];
        xty.col(1) += x * pairs.redY[k];
        ++m;
    }
    const Eigen::FullPivLU<Eigen::Matrix3d> lu(xtx);
    if (m < 3 || lu.rank() < 3) return errors;
    const Eigen::Matrix3d inverse = lu.inverse();
    const Eigen::Matrix<double, 3, 2> beta = inverse * xty;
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
    const geometry::TransformTerms terms = geometry::TransformTerms::From(in.parameters.data());
    double sumSquares = 0;
    for (std::size_t k = 0; k < n; ++k) {
        PairFigures& p = report.pairs[k];
        p.used = used(k);
        p.needsAttention = k < in.needsAttention.size() && in.needsAttention[k];
        double x = in.pairs.blueX[k], y = in.pairs.blueY[k];
        geometry::MapPoint(terms, x, y, 0);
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
    report.fittedParameters = m == 0 ? 0 : m == 1 ? 2 : m == 2 ? 4 : 6;
    report.rmsCanvas = m > 0 ? std::sqrt(sumSquares / m) : NaN;
    const int freedom = 2 * m - report.fittedParameters;
    report.meanErrorCanvas = freedom > 0 ? std::sqrt(sumSquares / freedom) : NaN;
    report.rmsImage = report.rmsCanvas / S * redEdge;
    report.meanErrorImage = report.meanErrorCanvas / S * redEdge;

    // Leave-one-out errors of the used pairs, in canvas fractions; pairs not used get the
    // prediction error of the fit of all used pairs.
    const std::vector<double> errors = LeaveOneOut(in.pairs, [&](std::size_t k) { return used(k); });
    std::vector<double> leaveOneOut;
    for (std::size_t k = 0; k < n; ++k) {
        PairFigures& p = report.pairs[k];
        p.leaveOneOutCanvas = errors[k] * S;
        p.leaveOneOutImage = errors[k] * redEdge;
    }

    // Suspect: a pair whose leave-one-out error stands far above the others'. One wrong pair also
    // pulls the fits its neighbours are judged by, so the worst is set aside and the others
    // judged again without it, a few rounds at most.
    std::vector<bool> kept(n);
    for (std::size_t k = 0; k < n; ++k) kept[k] = used(k);
    std::vector<double> round = errors;
    for (int r = 0; r < MaxSuspectRounds; ++r) {
        std::vector<double> values;
        std::size_t worst = n;
        for (std::size_t k = 0; k < n; ++k) {
            if (!kept[k] || std::isnan(round[k])) continue;
            values.push_back(round[k]);
            if (worst == n || round[k] > round[worst]) worst = k;
        }
        if (values.size() < 5) break;
        // The median of the others: the worst is the largest, so it is the median of the rest.
        std::sort(values.begin(), values.end());
        values.pop_back();
        const std::size_t m2 = values.size();
        const double median = m2 % 2 == 1 ? values[m2 / 2] : (values[m2 / 2 - 1] + values[m2 / 2]) / 2;
        if (!(round[worst] * S > GoodResidual && round[worst] > 3 * median)) break;
        report.pairs[worst].suspect = true;
        kept[worst] = false;
        round = LeaveOneOut(in.pairs, [&](std::size_t k) { return static_cast<bool>(kept[k]); });
    }
    report.transform = Summarise(in);
    return report;
}

}  // namespace analysis
