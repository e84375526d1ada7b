#include "geometry/TransformModels.h"

#include "geometry/ModelMapping.h"
#include "geometry/ProjectiveModel.h"
#include "geometry/SplineModel.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace geometry {

namespace {

using namespace models;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Two points closer than this (canvas fractions: a thousandth of a pixel of a 10,000-pixel
// canvas) are one point.
constexpr double SamePoint = 1e-7;

// ---- The monomials of a polynomial in x and y up to a degree ----
int TermCount(int degree) { return (degree + 1) * (degree + 2) / 2; }
void Monomials(int degree, double x, double y, double* out) {
    int k = 0;
    for (int d = 0; d <= degree; ++d)
        for (int j = 0; j <= d; ++j) out[k++] = std::pow(x, d - j) * std::pow(y, j);
}

int DegreeOf(ModelKind kind) {
    switch (kind) {
    case ModelKind::Offset: return 0;  // a constant added to the point
    case ModelKind::Polynomial2: return 2;
    case ModelKind::Polynomial3: return 3;
    default: return 1;
    }
}

// ---- A linear least-squares fit of stacked rows: two rows (x' and y') per pair ----
// The design of the fit of `kind` at normalised blue point (x, y): rows for x' and y'.
int ParameterCount(ModelKind kind) {
    if (kind == ModelKind::Similarity) return 4;
    return 2 * TermCount(DegreeOf(kind));
}
using RowRef = Eigen::Ref<Eigen::RowVectorXd, 0, Eigen::InnerStride<>>;
void DesignRows(ModelKind kind, double x, double y, RowRef rowX, RowRef rowY) {
    rowX.setZero();
    rowY.setZero();
    if (kind == ModelKind::Similarity) {  // x' = a x - b y + c, y' = b x + a y + d
        rowX << x, -y, 1, 0;
        rowY << y, x, 0, 1;
        return;
    }
    const int terms = TermCount(DegreeOf(kind));
    double m[10];
    Monomials(DegreeOf(kind), x, y, m);
    for (int k = 0; k < terms; ++k) rowX[k] = m[k], rowY[terms + k] = m[k];
}

// Offset, similarity, affine and polynomial maps: coefficients over the monomials of the
// normalised blue point (the similarity as its two coupled rows).
class LinearMapping final : public ModelMapping {
public:
    LinearMapping(ModelKind kind, Normalisation n, Vector p, std::shared_ptr<const LinearMapping> reverse)
        : ModelMapping(kind, Key(n, p)), n_(n), p_(std::move(p)), reverse_(std::move(reverse)),
          orientation_(OrientationAt(*this, n_.cx, n_.cy)) {}

    bool forward(double& x, double& y) const override {
        Eigen::RowVectorXd rx(p_.size()), ry(p_.size());
        DesignRows(kind_, n_.x(x), n_.y(y), rx, ry);
        // The offset is fitted as what it adds to the point.
        const double u = rx.dot(p_) + (kind_ == ModelKind::Offset ? x : 0);
        const double v = ry.dot(p_) + (kind_ == ModelKind::Offset ? y : 0);
        x = u, y = v;
        return true;
    }
    bool backward(double& x, double& y) const override {
        if (IsAffineKind(kind_)) return invertAffine(x, y);
        double gx = x, gy = y;
        if (!reverse_ || !reverse_->forward(gx, gy)) return false;
        return invertByNewton(x, y, gx, gy, orientation_);
    }

    std::string describe() const override {
        // The coefficients of x' then y' over the monomials of the normalised blue point.
        static const char* const Names[] = {"1", "x", "y", "x²", "xy", "y²", "x³", "x²y", "xy²", "y³"};
        if (kind_ == ModelKind::Similarity)
            return "x' = " + Figure(p_[0]) + " x − " + Figure(p_[1]) + " y + " + Figure(p_[2]) + ", y' = " +
                   Figure(p_[1]) + " x + " + Figure(p_[0]) + " y + " + Figure(p_[3]) + " (x, y centred and scaled)";
        if (kind_ == ModelKind::Offset)
            return "shift by (" + Figure(p_[0]) + ", " + Figure(p_[1]) + ") canvas fractions";
        const int terms = static_cast<int>(p_.size()) / 2;
        std::string text;
        for (int axis = 0; axis < 2; ++axis) {
            text += axis ? "; y' =" : "x' =";
            for (int k = 0; k < terms; ++k)
                text += (k ? " + " : " ") + Figure(p_[axis * terms + k]) + (k ? std::string(" ") + Names[k] : "");
        }
        return text + " (x, y centred and scaled)";
    }

private:
    static std::vector<double> Key(const Normalisation& n, const Vector& p) {
        std::vector<double> key{n.cx, n.cy, n.scale};
        key.insert(key.end(), p.data(), p.data() + p.size());
        return key;
    }
    // The map is u = A (blue) + t: solved for blue exactly.
    bool invertAffine(double& x, double& y) const {
        double ox = n_.cx, oy = n_.cy;  // the point at normalised (0, 0)
        forward(ox, oy);
        double ex = n_.cx + 1 / n_.scale, ey = n_.cy, fx = n_.cx, fy = n_.cy + 1 / n_.scale;
        forward(ex, ey);
        forward(fx, fy);
        const double a = (ex - ox) * n_.scale, b = (fx - ox) * n_.scale, c = (ey - oy) * n_.scale,
                     d = (fy - oy) * n_.scale;
        const double det = a * d - b * c;
        if (!std::isfinite(det) || std::abs(det) < 1e-300) return false;
        const double rx = x - ox, ry = y - oy;
        x = n_.cx + (d * rx - b * ry) / det;
        y = n_.cy + (-c * rx + a * ry) / det;
        return true;
    }

    Normalisation n_;
    Vector p_;
    std::shared_ptr<const LinearMapping> reverse_;
    double orientation_;
};

// The projective map as its 3 x 3 matrix on canvas fractions, and its inverse.
// ---- Checks of the points ----
int DistinctPoints(std::span<const double> xs, std::span<const double> ys) {
    // In order of x, a point is new unless one before it lies within reach.
    std::vector<std::size_t> order(xs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });
    int distinct = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        bool seen = false;
        for (std::size_t j = k; j-- > 0 && xs[order[k]] - xs[order[j]] < SamePoint && !seen;)
            seen = std::hypot(xs[order[k]] - xs[order[j]], ys[order[k]] - ys[order[j]]) < SamePoint;
        if (!seen) ++distinct;
    }
    return distinct;
}

// Whether all the points lie on one line (relative to their spread).
bool OnALine(std::span<const double> xs, std::span<const double> ys) {
    const Normalisation n = Normalisation::Of(xs, ys);
    Eigen::Matrix2d scatter = Eigen::Matrix2d::Zero();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const Eigen::Vector2d p(n.x(xs[i]), n.y(ys[i]));
        scatter += p * p.transpose();
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> eigen(scatter);
    return eigen.eigenvalues()(0) <= 1e-12 * std::max(eigen.eigenvalues()(1), 1e-300);
}

bool ThreeOnALine(std::span<const double> xs, std::span<const double> ys) {
    for (std::size_t i = 0; i < xs.size(); ++i)
        for (std::size_t j = i + 1; j < xs.size(); ++j)
            for (std::size_t k = j + 1; k < xs.size(); ++k) {
                const double ax = xs[j] - xs[i], ay = ys[j] - ys[i], bx = xs[k] - xs[i], by = ys[k] - ys[i];
                const double scale = std::max({ax * ax + ay * ay, bx * bx + by * by, 1e-300});
                if (std::abs(ax * by - ay * bx) <= 1e-9 * scale) return true;
            }
    return false;
}

// What keeps `kind` from being fitted to the pairs; empty when nothing does.
std::string ProblemOf(ModelKind kind, const AlignmentPairs& p) {
    const int need = FewestPairs(kind);
    if (p.size() == 0) return "there are no pairs";
    if (kind == ModelKind::ThinPlateSpline && p.size() > MostSplinePairs)
        return "it takes at most " + std::to_string(MostSplinePairs) + " pairs (" + std::to_string(p.size()) +
               " are used): leave some out of the fit, or choose a polynomial";
    const int distinct = std::min(DistinctPoints(p.blueX, p.blueY), DistinctPoints(p.redX, p.redY));
    if (distinct < need)
        return "the pairs have " + std::to_string(distinct) + " distinct points on a side, fewer than the " +
               std::to_string(need) + " it needs (pairs share a point)";
    if (kind != ModelKind::Offset && kind != ModelKind::Similarity &&
        (OnALine(p.blueX, p.blueY) || OnALine(p.redX, p.redY)))
        return "all the pairs lie on a line";
    if (kind == ModelKind::Projective && p.size() == 4 && (ThreeOnALine(p.blueX, p.blueY) || ThreeOnALine(p.redX, p.redY)))
        return "three of the four pairs lie on a line";
    return {};
}

// The linear fit of `kind` (not projective, not the spline) to the pairs, in stacked form:
// the design X (2n x p, rows x' then y' of each pair), the targets, the coefficients.
struct LinearSolution {
    Normalisation n;
    Matrix X;
    Vector target, p;
    bool determined = false;
};
LinearSolution SolveLinear(ModelKind kind, std::span<const double> bx, std::span<const double> by,
                           std::span<const double> rx, std::span<const double> ry) {
    LinearSolution s;
    s.n = Normalisation::Of(bx, by);
    const Eigen::Index count = static_cast<Eigen::Index>(bx.size()), params = ParameterCount(kind);
    s.X = Matrix::Zero(2 * count, params);
    s.target = Vector(2 * count);
    for (Eigen::Index i = 0; i < count; ++i) {
        DesignRows(kind, s.n.x(bx[i]), s.n.y(by[i]), s.X.row(2 * i), s.X.row(2 * i + 1));
        s.target(2 * i) = rx[i], s.target(2 * i + 1) = ry[i];
        if (kind == ModelKind::Offset) s.target(2 * i) -= bx[i], s.target(2 * i + 1) -= by[i];
    }
    const Eigen::ColPivHouseholderQR<Matrix> qr(s.X);
    s.determined = 2 * count >= params && qr.rank() == params;
    if (s.determined) s.p = qr.solve(s.target);
    return s;
}

SharedMapping LinearOf(ModelKind kind, const AlignmentPairs& p, std::string& problem) {
    const LinearSolution s = SolveLinear(kind, p.blueX, p.blueY, p.redX, p.redY);
    if (!s.determined) {
        problem = "the pairs do not determine it (they lie on a curve of lower order)";
        return nullptr;
    }
    std::shared_ptr<const LinearMapping> reverse;
    if (!IsAffineKind(kind)) {
        const LinearSolution r = SolveLinear(kind, p.redX, p.redY, p.blueX, p.blueY);
        if (r.determined) reverse = std::make_shared<const LinearMapping>(kind, r.n, r.p, nullptr);
    }
    return std::make_shared<const LinearMapping>(kind, s.n, s.p, reverse);
}

// The richest model from `asked` down that `count` pairs determine.
ModelKind Determined(ModelKind asked, std::size_t count) {
    static constexpr ModelKind Ladder[] = {ModelKind::Offset, ModelKind::Similarity, ModelKind::Affine,
                                           ModelKind::Projective, ModelKind::Polynomial2, ModelKind::Polynomial3};
    if (static_cast<int>(count) >= FewestPairs(asked)) return asked;
    ModelKind best = ModelKind::Offset;
    for (ModelKind kind : Ladder)
        if (static_cast<int>(count) >= FewestPairs(kind) && kind < asked) best = kind;
    // The spline falls back through the affine maps; a projective fit is not a simpler spline.
    if (asked == ModelKind::ThinPlateSpline && best > ModelKind::Affine) best = ModelKind::Affine;
    return best;
}

}  // namespace

int FewestPairs(ModelKind kind) {
    switch (kind) {
    case ModelKind::Offset: return 1;
    case ModelKind::Similarity: return 2;
    case ModelKind::Affine: return 3;
    case ModelKind::Projective: return 4;
    case ModelKind::Polynomial2: return 6;
    case ModelKind::Polynomial3: return 10;
    case ModelKind::ThinPlateSpline: return 3;
    }
    return 1;
}

int FittedParameters(ModelKind kind, int pairs) {
    switch (kind) {
    case ModelKind::Offset: return 2;
    case ModelKind::Similarity: return 4;
    case ModelKind::Affine: return 6;
    case ModelKind::Projective: return 8;
    case ModelKind::Polynomial2: return 12;
    case ModelKind::Polynomial3: return 20;
    case ModelKind::ThinPlateSpline: return 2 * pairs;
    }
    return 0;
}

const char* ModelName(ModelKind kind) {
    switch (kind) {
    case ModelKind::Offset: return "Offset";
    case ModelKind::Similarity: return "Similarity";
    case ModelKind::Affine: return "Affine";
    case ModelKind::Projective: return "Projective";
    case ModelKind::Polynomial2: return "Polynomial, 2nd Order";
    case ModelKind::Polynomial3: return "Polynomial, 3rd Order";
    case ModelKind::ThinPlateSpline: return "Thin-Plate Spline";
    }
    return "";
}

ModelFit FitModel(ModelKind asked, const AlignmentPairs& pairs, double smoothing) {
    ModelFit fit;
    fit.kind = Determined(asked, pairs.size());
    fit.problem = ProblemOf(fit.kind, pairs);
    if (!fit.problem.empty()) return fit;
    switch (fit.kind) {
    case ModelKind::Projective: fit.mapping = ProjectiveOf(pairs, fit.problem); break;
    case ModelKind::ThinPlateSpline: fit.mapping = SplineOf(pairs, smoothing, fit.problem); break;
    default: fit.mapping = LinearOf(fit.kind, pairs, fit.problem); break;
    }
    if (const auto* model = dynamic_cast<const ModelMapping*>(fit.mapping.get())) fit.coefficients = model->key();
    return fit;
}

std::string Describe(const Mapping& mapping) {
    const auto* model = dynamic_cast<const ModelMapping*>(&mapping);
    return model ? model->describe() : std::string();
}

std::vector<double> CoefficientsOf(const Mapping& mapping) {
    const auto* model = dynamic_cast<const ModelMapping*>(&mapping);
    return model ? model->key() : std::vector<double>();
}

std::vector<double> LeaveOneOut(ModelKind kind, const AlignmentPairs& p, double smoothing) {
    const std::size_t count = p.size();
    std::vector<double> errors(count, NaN);
    if (count < 2 || count <= static_cast<std::size_t>(FewestPairs(kind))) return errors;
    if (kind == ModelKind::ThinPlateSpline && count > static_cast<std::size_t>(MostSplinePairs)) return errors;
    if (kind == ModelKind::Projective) return ProblemOf(kind, p).empty() ? ProjectiveLeaveOneOut(p) : errors;
    if (kind == ModelKind::ThinPlateSpline) return SplineLeaveOneOut(p, smoothing);
    // The linear fits: e(i) = (I - H_ii)⁻¹ e_i, with H_ii the 2 x 2 block of the hat matrix.
    const LinearSolution s = SolveLinear(kind, p.blueX, p.blueY, p.redX, p.redY);
    if (!s.determined) return errors;
    const Matrix XtXinv = (s.X.transpose() * s.X).inverse();
    const Vector residual = s.target - s.X * s.p;
    for (std::size_t i = 0; i < count; ++i) {
        const Eigen::Index r = static_cast<Eigen::Index>(2 * i);
        const Matrix Xi = s.X.middleRows(r, 2);
        const Eigen::Matrix2d block = Eigen::Matrix2d::Identity() - Xi * XtXinv * Xi.transpose();
        if (std::abs(block.determinant()) < 1e-12) continue;  // the pair alone fixes part of the map
        const Eigen::Vector2d e = block.inverse() * residual.segment(r, 2);
        errors[i] = e.norm();
    }
    return errors;
}

}  // namespace geometry
