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
    const auto& [blue, red] = in.frames;
    s.inImagePixels = blue.valid() && red.valid();
    const double S = in.canvasSize;
    auto map = [&](double x, double y) {
        // Blue pixels to blue fractions, through the transform, red fractions to red pixels.
        double fx = s.inImagePixels ? blue.fractionX(x) : x / S, fy = s.inImagePixels ? blue.fractionY(y) : y / S;
        geometry::AnyShift(in.parameters, fx, fy, 0, true);
        return std::array<double, 2>{s.inImagePixels ? red.pixelX(fx) : fx * S, s.inImagePixels ? red.pixelY(fy) : fy * S};
    };
    const double w = s.inImagePixels ? blue.width : S, h = s.inImagePixels ? blue.height : S;
    const auto o = map(0, 0), ex = map(w, 0), ey = map(0, h);
    s.matrix = {(ex[0] - o[0]) / w, (ey[0] - o[0]) / h, o[0], (ex[1] - o[1]) / w, (ey[1] - o[1]) / h, o[1]};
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

    // Leave-one-out errors in closed form: with the affine least-squares fit red = [bx by 1] B
    // over the used pairs and the hat matrix H = X (X'X)^-1 X', pair i's own fit leaves residual
    // e_i, and the fit without it would leave e_i / (1 - h_ii).
    Eigen::Matrix3d xtx = Eigen::Matrix3d::Zero();
    Eigen::Matrix<double, 3, 2> xty = Eigen::Matrix<double, 3, 2>::Zero();
    for (std::size_t k = 0; k < n; ++k) {
        if (!used(k)) continue;
        const Eigen::Vector3d x(in.pairs.blueX[k], in.pairs.blueY[k], 1);
        xtx += x * x.transpose();
        xty.col(0) += x * in.pairs.redX[k];
        xty.col(1) += x * in.pairs.redY[k];
    }
    const Eigen::FullPivLU<Eigen::Matrix3d> lu(xtx);
    const bool determined = m >= 3 && lu.rank() == 3;
    const Eigen::Matrix3d inverse = determined ? Eigen::Matrix3d(lu.inverse()) : Eigen::Matrix3d::Zero();
    const Eigen::Matrix<double, 3, 2> beta = inverse * xty;
    std::vector<double> leaveOneOut;
    for (std::size_t k = 0; k < n; ++k) {
        PairFigures& p = report.pairs[k];
        p.leaveOneOutCanvas = p.leaveOneOutImage = NaN;
        if (!determined) continue;
        const Eigen::Vector3d x(in.pairs.blueX[k], in.pairs.blueY[k], 1);
        const Eigen::Vector2d predicted = beta.transpose() * x;
        const double error = std::hypot(in.pairs.redX[k] - predicted[0], in.pairs.redY[k] - predicted[1]);
        double scale = 1;
        if (p.used) {
            const double leverage = x.dot(inverse * x);
            if (!(1 - leverage > 1e-9)) continue;  // the others do not determine this pair's place
            scale = 1 / (1 - leverage);
        }
        p.leaveOneOutCanvas = error * scale * S;
        p.leaveOneOutImage = error * scale * redEdge;
        if (p.used) leaveOneOut.push_back(p.leaveOneOutCanvas);
    }

    // Suspect: far above the typical leave-one-out error of the other used pairs. The median of
    // the others comes from one sorted list: leaving out the element at sorted index i shifts
    // the ranks above it down by one.
    if (leaveOneOut.size() >= 5) {
        std::sort(leaveOneOut.begin(), leaveOneOut.end());
        const std::size_t rest = leaveOneOut.size() - 1;
        for (std::size_t k = 0; k < n; ++k) {
            PairFigures& p = report.pairs[k];
            if (!p.used || std::isnan(p.leaveOneOutCanvas)) continue;
            const std::size_t i = static_cast<std::size_t>(
                std::lower_bound(leaveOneOut.begin(), leaveOneOut.end(), p.leaveOneOutCanvas) - leaveOneOut.begin());
            auto without = [&](std::size_t rank) { return leaveOneOut[rank < i ? rank : rank + 1]; };
            const double median = rest % 2 == 1 ? without(rest / 2) : (without(rest / 2 - 1) + without(rest / 2)) / 2;
            p.suspect = p.leaveOneOutCanvas > GoodResidual && p.leaveOneOutCanvas > 3 * median;
        }
    }
    report.transform = Summarise(in);
    return report;
}

}  // namespace analysis
