#include "geometry/TransformModels.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace geometry {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Two points closer than this (canvas fractions: a thousandth of a pixel of a 10,000-pixel
// canvas) are one point.
constexpr double SamePoint = 1e-7;

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

// Points moved to their centroid and scaled to a mean distance of sqrt(2) from it, so that the
// fits' matrices are well conditioned whatever the canvas.
struct Normalisation {
    double cx = 0, cy = 0, scale = 1;
    static Normalisation Of(std::span<const double> xs, std::span<const double> ys) {
        Normalisation n;
        const std::size_t count = xs.size();
        if (count == 0) return n;
        for (std::size_t i = 0; i < count; ++i) n.cx += xs[i], n.cy += ys[i];
        n.cx /= count, n.cy /= count;
        double mean = 0;
        for (std::size_t i = 0; i < count; ++i) mean += std::hypot(xs[i] - n.cx, ys[i] - n.cy);
        mean /= count;
        n.scale = mean > 0 ? std::sqrt(2.0) / mean : 1;
        return n;
    }
    double x(double v) const { return (v - cx) * scale; }
    double y(double v) const { return (v - cy) * scale; }
};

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

bool IsAffineKind(ModelKind kind) {
    return kind == ModelKind::Offset || kind == ModelKind::Similarity || kind == ModelKind::Affine;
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

// ---- Mappings ----
class ModelMapping : public Mapping {
public:
    ModelMapping(ModelKind kind, std::vector<double> key) : kind_(kind), key_(std::move(key)) {}
    bool map(double& x, double& y, int from) const override {
        double u = x, v = y;
        if (!(from == 0 ? forward(u, v) : backward(u, v)) || !std::isfinite(u) || !std::isfinite(v)) return false;
        x = u, y = v;
        return true;
    }
    std::optional<std::array<double, 6>> affine(int from, const ImageFrame& in, const ImageFrame& out) const override {
        if (!IsAffineKind(kind_)) return std::nullopt;
        auto at = [&](double px, double py) {
            double fx = in.fractionX(px), fy = in.fractionY(py);
            map(fx, fy, from);
            return std::array<double, 2>{out.pixelX(fx), out.pixelY(fy)};
        };
        const double w = in.width, h = in.height;
        const auto o = at(0, 0), ex = at(w, 0), ey = at(0, h);
        return std::array<double, 6>{(ex[0] - o[0]) / w, (ey[0] - o[0]) / h, o[0],
                                     (ex[1] - o[1]) / w, (ey[1] - o[1]) / h, o[1]};
    }
    bool sameAs(const Mapping& other) const override {
        const auto* same = dynamic_cast<const ModelMapping*>(&other);
        return same && same->kind_ == kind_ && same->key_ == key_;
    }
    // What fixes the map: its normalisation and coefficients.
    const std::vector<double>& key() const { return key_; }
    // Blue to red, and red to blue, in canvas fractions.
    virtual bool forward(double& x, double& y) const = 0;
    virtual bool backward(double& x, double& y) const = 0;

protected:
    // Red to blue by Newton's method on the forward map from a first guess (the reverse fit):
    // none where it does not converge or lands where the map folds over (its orientation there
    // differs from its orientation at the pairs' centre).
    bool invertByNewton(double& x, double& y, double guessX, double guessY, double orientation) const {
        const double tx = x, ty = y;
        double gx = guessX, gy = guessY;
        constexpr double Step = 1e-6;
        for (int iteration = 0; iteration < 30; ++iteration) {
            double fx = gx, fy = gy;
            if (!forward(fx, fy)) return false;
            const double rx = fx - tx, ry = fy - ty;
            double ax = gx + Step, ay = gy, bx = gx - Step, by = gy;
            double cx = gx, cy = gy + Step, dx = gx, dy = gy - Step;
            if (!forward(ax, ay) || !forward(bx, by) || !forward(cx, cy) || !forward(dx, dy)) return false;
            const double j00 = (ax - bx) / (2 * Step), j10 = (ay - by) / (2 * Step);
            const double j01 = (cx - dx) / (2 * Step), j11 = (cy - dy) / (2 * Step);
            const double det = j00 * j11 - j01 * j10;
            if (!std::isfinite(det) || det == 0 || (det > 0) != (orientation > 0)) return false;
            const double sx = (j11 * rx - j01 * ry) / det, sy = (-j10 * rx + j00 * ry) / det;
            gx -= sx, gy -= sy;
            if (std::hypot(sx, sy) < 1e-13 || std::hypot(rx, ry) < 1e-14) {
                x = gx, y = gy;
                return std::isfinite(gx) && std::isfinite(gy);
            }
        }
        return false;
    }

    ModelKind kind_;
    std::vector<double> key_;
};

// Offset, similarity, affine and polynomial maps: coefficients over the monomials of the
// normalised blue point (the similarity as its two coupled rows).
class LinearMapping final : public ModelMapping {
public:
    LinearMapping(ModelKind kind, Normalisation n, Vector p, std::shared_ptr<const LinearMapping> reverse,
                  double orientation)
        : ModelMapping(kind, Key(n, p)), n_(n), p_(std::move(p)), reverse_(std::move(reverse)),
          orientation_(orientation) {}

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
class ProjectiveMapping final : public ModelMapping {
public:
    explicit ProjectiveMapping(const Eigen::Matrix3d& h)
        : ModelMapping(ModelKind::Projective, std::vector<double>(h.data(), h.data() + 9)), h_(h),
          inverse_(h.inverse()) {}
    bool forward(double& x, double& y) const override { return Apply(h_, x, y); }
    bool backward(double& x, double& y) const override { return Apply(inverse_, x, y); }
    const Eigen::Matrix3d& matrix() const { return h_; }

private:
    static bool Apply(const Eigen::Matrix3d& m, double& x, double& y) {
        const Eigen::Vector3d p = m * Eigen::Vector3d(x, y, 1);
        // On or beyond the horizon the point has no image.
        if (!(p.z() > 1e-12)) return false;
        x = p.x() / p.z(), y = p.y() / p.z();
        return true;
    }
    Eigen::Matrix3d h_, inverse_;
};

// ---- The thin-plate spline ----
double Kernel(double r2) { return r2 > 0 ? 0.5 * r2 * std::log(r2) : 0; }  // r² log r

struct Spline {
    Normalisation n;
    std::vector<double> cx, cy;  // the centres, normalised
    Matrix w;                    // n x 2: the kernel weights
    Eigen::Matrix<double, 3, 2> a;  // the affine part over (1, x, y)
    void at(double& x, double& y) const {
        const double px = n.x(x), py = n.y(y);
        double u = a(0, 0) + a(1, 0) * px + a(2, 0) * py, v = a(0, 1) + a(1, 1) * px + a(2, 1) * py;
        for (std::size_t i = 0; i < cx.size(); ++i) {
            const double k = Kernel((px - cx[i]) * (px - cx[i]) + (py - cy[i]) * (py - cy[i]));
            u += w(i, 0) * k, v += w(i, 1) * k;
        }
        x = u, y = v;
    }
};

// The kernel between the points (normalised by `n`), with `smoothing` on its diagonal, and the
// points' affine terms P = [1, x, y].
void SplineMatrices(const Normalisation& n, std::span<const double> xs, std::span<const double> ys, double smoothing,
                    Matrix& K, Matrix& P) {
    const Eigen::Index count = static_cast<Eigen::Index>(xs.size());
    K.resize(count, count);
    P.resize(count, 3);
    for (Eigen::Index i = 0; i < count; ++i) {
        const double xi = n.x(xs[i]), yi = n.y(ys[i]);
        for (Eigen::Index j = 0; j < i; ++j) {
            const double dx = xi - n.x(xs[j]), dy = yi - n.y(ys[j]);
            K(i, j) = K(j, i) = Kernel(dx * dx + dy * dy);
        }
        K(i, i) = smoothing;
        P(i, 0) = 1, P(i, 1) = xi, P(i, 2) = yi;
    }
}

// The spline's whole system [K + smoothing I, P; Pᵀ, 0].
Matrix SplineSystem(const Normalisation& n, std::span<const double> xs, std::span<const double> ys,
                    double smoothing) {
    Matrix K, P;
    SplineMatrices(n, xs, ys, smoothing, K, P);
    const Eigen::Index count = K.rows();
    Matrix A = Matrix::Zero(count + 3, count + 3);
    A.topLeftCorner(count, count) = K;
    A.topRightCorner(count, 3) = P;
    A.bottomLeftCorner(3, count) = P.transpose();
    return A;
}

// The spline's system solved on the space its side conditions (Pᵀw = 0) leave: with Q from the
// QR factors of P, w = Q₂γ and Q₂ᵀ(K + smoothing I)Q₂ γ = Q₂ᵀv, a positive definite system that a
// Cholesky factor solves in a third of the work of a general solve of the whole.
struct SplineSolver {
    Eigen::Index n = 0;
    Eigen::HouseholderQR<Matrix> qr;  // of P = [1, x, y]
    Matrix rotated;                   // Qᵀ(K + smoothing I)Q
    Eigen::LLT<Matrix> llt;           // of its lower-right block
    bool ok = false;

    SplineSolver(const Normalisation& norm, std::span<const double> xs, std::span<const double> ys, double smoothing)
        : n(static_cast<Eigen::Index>(xs.size())) {
        if (n < 4) return;
        Matrix K, P;
        SplineMatrices(norm, xs, ys, smoothing, K, P);
        qr.compute(P);
        rotated = qr.householderQ().adjoint() * K;
        rotated = rotated * qr.householderQ();
        llt.compute(rotated.bottomRightCorner(n - 3, n - 3));
        ok = llt.info() == Eigen::Success;
    }
    // The kernel weights (n x 2) and the affine part (3 x 2) for the targets (n x 2).
    void solve(const Matrix& targets, Matrix& w, Eigen::Matrix<double, 3, 2>& a) const {
        const Matrix rotatedTargets = qr.householderQ().adjoint() * targets;
        const Matrix gamma = llt.solve(rotatedTargets.bottomRows(n - 3));
        Matrix padded = Matrix::Zero(n, 2);
        padded.bottomRows(n - 3) = gamma;
        w = qr.householderQ() * padded;
        const Matrix rest = rotatedTargets.topRows(3) - rotated.topRightCorner(3, n - 3) * gamma;
        a = qr.matrixQR().topLeftCorner(3, 3).triangularView<Eigen::Upper>().solve(rest);
    }
    // The diagonal of Q₂(Q₂ᵀ(K + smoothing I)Q₂)⁻¹Q₂ᵀ: that of the whole system's inverse at the pairs.
    Vector inverseDiagonal() const {
        const Matrix qt = qr.householderQ().adjoint() * Matrix::Identity(n, n);
        const Matrix solved = llt.matrixL().solve(qt.bottomRows(n - 3));
        return solved.colwise().squaredNorm().transpose();
    }
};

std::optional<Spline> FitSpline(std::span<const double> xs, std::span<const double> ys, std::span<const double> us,
                                std::span<const double> vs, double smoothing) {
    Spline s;
    s.n = Normalisation::Of(xs, ys);
    const Eigen::Index count = static_cast<Eigen::Index>(xs.size());
    for (Eigen::Index i = 0; i < count; ++i) s.cx.push_back(s.n.x(xs[i])), s.cy.push_back(s.n.y(ys[i]));
    const SplineSolver solver(s.n, xs, ys, smoothing);
    if (solver.ok) {
        Matrix targets(count, 2);
        for (Eigen::Index i = 0; i < count; ++i) targets(i, 0) = us[i], targets(i, 1) = vs[i];
        solver.solve(targets, s.w, s.a);
        if (s.w.allFinite() && s.a.allFinite()) return s;
    }
    // Three pairs, or a system the factor does not take: the whole system, solved plainly.
    const Matrix A = SplineSystem(s.n, xs, ys, smoothing);
    Matrix rhs = Matrix::Zero(count + 3, 2);
    for (Eigen::Index i = 0; i < count; ++i) rhs(i, 0) = us[i], rhs(i, 1) = vs[i];
    const Matrix c = Eigen::PartialPivLU<Matrix>(A).solve(rhs);
    if (!c.allFinite() || !(A * c).isApprox(rhs, 1e-6)) return std::nullopt;
    s.w = c.topRows(count);
    s.a = c.bottomRows(3);
    return s;
}

class SplineMapping final : public ModelMapping {
public:
    SplineMapping(Spline forward, Spline reverse, double orientation, std::vector<double> key)
        : ModelMapping(ModelKind::ThinPlateSpline, std::move(key)), forward_(std::move(forward)),
          reverse_(std::move(reverse)), orientation_(orientation) {}
    bool forward(double& x, double& y) const override {
        forward_.at(x, y);
        return true;
    }
    bool backward(double& x, double& y) const override {
        double gx = x, gy = y;
        reverse_.at(gx, gy);
        return invertByNewton(x, y, gx, gy, orientation_);
    }

private:
    Spline forward_, reverse_;
    double orientation_;
};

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

double OrientationAt(const Mapping& m, double x, double y) {
    constexpr double Step = 1e-6;
    double ax = x + Step, ay = y, bx = x - Step, by = y, cx = x, cy = y + Step, dx = x, dy = y - Step;
    m.map(ax, ay, 0), m.map(bx, by, 0), m.map(cx, cy, 0), m.map(dx, dy, 0);
    return (ax - bx) * (cy - dy) - (cx - dx) * (ay - by);
}

// Gauss-Newton steps from H on the distances in the red canvas, which the least squares are about,
// over every pair but `except` (the last entry of H held at 1).
Eigen::Matrix3d RefineProjective(Eigen::Matrix3d H, const AlignmentPairs& p, std::ptrdiff_t except) {
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(p.size());
    for (int iteration = 0; iteration < 30; ++iteration) {
        Eigen::Matrix<double, 8, 8> normal = Eigen::Matrix<double, 8, 8>::Zero();
        Eigen::Matrix<double, 8, 1> gradient = Eigen::Matrix<double, 8, 1>::Zero();
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            if (i == except) continue;
            const double x = p.blueX[i], y = p.blueY[i];
            const Eigen::Vector3d q = H * Eigen::Vector3d(x, y, 1);
            if (!(std::abs(q.z()) > 1e-12)) return H;
            const double u = q.x() / q.z(), v = q.y() / q.z(), iz = 1 / q.z();
            Eigen::Matrix<double, 8, 1> jx, jy;
            jx << x * iz, y * iz, iz, 0, 0, 0, -u * x * iz, -u * y * iz;
            jy << 0, 0, 0, x * iz, y * iz, iz, -v * x * iz, -v * y * iz;
            normal.noalias() += jx * jx.transpose() + jy * jy.transpose();
            gradient.noalias() += jx * (u - p.redX[i]) + jy * (v - p.redY[i]);
        }
        const Eigen::Matrix<double, 8, 1> step = normal.ldlt().solve(-gradient);
        if (!step.allFinite()) break;
        for (int k = 0; k < 8; ++k) H(k / 3, k % 3) += step(k);
        if (step.norm() < 1e-15 * (1 + H.norm())) break;
    }
    return H;
}

// The projective map through the pairs: the normalised direct linear solution, then Gauss-Newton
// steps on the red distances.
std::optional<Eigen::Matrix3d> SolveProjective(const AlignmentPairs& p) {
    const Normalisation nb = Normalisation::Of(p.blueX, p.blueY), nr = Normalisation::Of(p.redX, p.redY);
    const Eigen::Index count = static_cast<Eigen::Index>(p.size());
    Matrix A = Matrix::Zero(2 * count, 9);
    for (Eigen::Index i = 0; i < count; ++i) {
        const double x = nb.x(p.blueX[i]), y = nb.y(p.blueY[i]), u = nr.x(p.redX[i]), v = nr.y(p.redY[i]);
        A.row(2 * i) << x, y, 1, 0, 0, 0, -u * x, -u * y, -u;
        A.row(2 * i + 1) << 0, 0, 0, x, y, 1, -v * x, -v * y, -v;
    }
    const Eigen::JacobiSVD<Matrix> svd(A, Eigen::ComputeFullV);
    const Eigen::VectorXd sv = svd.singularValues();
    if (sv.size() >= 8 && sv(7) <= 1e-10 * sv(0)) return std::nullopt;  // not determined
    const Eigen::VectorXd h = svd.matrixV().col(8);
    Eigen::Matrix3d Hn;
    Hn << h(0), h(1), h(2), h(3), h(4), h(5), h(6), h(7), h(8);
    Eigen::Matrix3d Tb, Tr;
    Tb << nb.scale, 0, -nb.scale * nb.cx, 0, nb.scale, -nb.scale * nb.cy, 0, 0, 1;
    Tr << nr.scale, 0, -nr.scale * nr.cx, 0, nr.scale, -nr.scale * nr.cy, 0, 0, 1;
    Eigen::Matrix3d H = Tr.inverse() * Hn * Tb;
    if (!H.allFinite() || std::abs(H(2, 2)) < 1e-300) return std::nullopt;
    H /= H(2, 2);
    if (count > 4) H = RefineProjective(H, p, -1);
    if (!H.allFinite() || std::abs(H.determinant()) < 1e-300) return std::nullopt;
    return H;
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
        if (r.determined) reverse = std::make_shared<const LinearMapping>(kind, r.n, r.p, nullptr, 1.0);
    }
    auto mapping = std::make_shared<const LinearMapping>(kind, s.n, s.p, reverse, 1.0);
    const double orientation = OrientationAt(*mapping, s.n.cx, s.n.cy);
    return std::make_shared<const LinearMapping>(kind, s.n, s.p, reverse, orientation);
}

SharedMapping SplineOf(const AlignmentPairs& p, double smoothing, std::string& problem) {
    const auto forward = FitSpline(p.blueX, p.blueY, p.redX, p.redY, smoothing);
    const auto reverse = FitSpline(p.redX, p.redY, p.blueX, p.blueY, smoothing);
    if (!forward || !reverse) {
        problem = "the pairs do not determine it";
        return nullptr;
    }
    std::vector<double> key{smoothing};
    key.insert(key.end(), forward->w.data(), forward->w.data() + forward->w.size());
    key.insert(key.end(), forward->a.data(), forward->a.data() + forward->a.size());
    key.insert(key.end(), p.blueX.begin(), p.blueX.end());
    key.insert(key.end(), p.blueY.begin(), p.blueY.end());
    auto probe = std::make_shared<const SplineMapping>(*forward, *reverse, 1.0, key);
    const double orientation = OrientationAt(*probe, forward->n.cx, forward->n.cy);
    return std::make_shared<const SplineMapping>(*forward, *reverse, orientation, std::move(key));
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
    case ModelKind::Projective: {
        const auto h = SolveProjective(pairs);
        if (!h) {
            fit.problem = "the pairs do not determine a projective map (three or more of them lie on a line)";
            return fit;
        }
        fit.mapping = std::make_shared<const ProjectiveMapping>(*h);
        break;
    }
    case ModelKind::ThinPlateSpline: fit.mapping = SplineOf(pairs, smoothing, fit.problem); break;
    default: fit.mapping = LinearOf(fit.kind, pairs, fit.problem); break;
    }
    if (const auto* model = dynamic_cast<const ModelMapping*>(fit.mapping.get())) fit.coefficients = model->key();
    return fit;
}

std::vector<double> LeaveOneOut(ModelKind kind, const AlignmentPairs& p, double smoothing) {
    const std::size_t count = p.size();
    std::vector<double> errors(count, NaN);
    if (count < 2 || count <= static_cast<std::size_t>(FewestPairs(kind))) return errors;
    if (kind == ModelKind::Projective) {
        // No closed form: refitted without each pair, from the fit of all of them (a few
        // Gauss-Newton steps reach the optimum without it).
        const std::optional<Eigen::Matrix3d> all = ProblemOf(kind, p).empty() ? SolveProjective(p) : std::nullopt;
        if (!all) return errors;
        // The first step of each refit from the normal equations of all pairs less the pair's own
        // part, which costs nothing per pair; the steps after it go over the others.
        std::vector<Eigen::Matrix<double, 2, 8>> jacobians(count);
        std::vector<Eigen::Vector2d> residuals(count);
        Eigen::Matrix<double, 8, 8> normal = Eigen::Matrix<double, 8, 8>::Zero();
        Eigen::Matrix<double, 8, 1> gradient = Eigen::Matrix<double, 8, 1>::Zero();
        for (std::size_t i = 0; i < count; ++i) {
            const double x = p.blueX[i], y = p.blueY[i];
            const Eigen::Vector3d q = *all * Eigen::Vector3d(x, y, 1);
            const double u = q.x() / q.z(), v = q.y() / q.z(), iz = 1 / q.z();
            jacobians[i] << x * iz, y * iz, iz, 0, 0, 0, -u * x * iz, -u * y * iz,  //
                0, 0, 0, x * iz, y * iz, iz, -v * x * iz, -v * y * iz;
            residuals[i] = Eigen::Vector2d(u - p.redX[i], v - p.redY[i]);
            normal.noalias() += jacobians[i].transpose() * jacobians[i];
            gradient.noalias() += jacobians[i].transpose() * residuals[i];
        }
        for (std::size_t out = 0; out < count; ++out) {
            const Eigen::Matrix<double, 8, 8> without = normal - jacobians[out].transpose() * jacobians[out];
            const Eigen::Matrix<double, 8, 1> step =
                without.ldlt().solve(-(gradient - jacobians[out].transpose() * residuals[out]));
            Eigen::Matrix3d start = *all;
            if (step.allFinite())
                for (int k = 0; k < 8; ++k) start(k / 3, k % 3) += step(k);
            const Eigen::Matrix3d H = RefineProjective(start, p, static_cast<std::ptrdiff_t>(out));
            const Eigen::Vector3d q = H * Eigen::Vector3d(p.blueX[out], p.blueY[out], 1);
            if (q.z() > 1e-12) errors[out] = std::hypot(q.x() / q.z() - p.redX[out], q.y() / q.z() - p.redY[out]);
        }
        return errors;
    }
    if (kind == ModelKind::ThinPlateSpline) {
        // Rippa's closed form: the error at pair i is w_i / (A⁻¹)_ii of the spline's system.
        const Normalisation n = Normalisation::Of(p.blueX, p.blueY);
        const SplineSolver solver(n, p.blueX, p.blueY, smoothing);
        if (!solver.ok) return errors;
        const Eigen::Index m = static_cast<Eigen::Index>(count);
        Matrix targets(m, 2), w;
        Eigen::Matrix<double, 3, 2> a;
        for (Eigen::Index i = 0; i < m; ++i) targets(i, 0) = p.redX[i], targets(i, 1) = p.redY[i];
        solver.solve(targets, w, a);
        const Vector diagonal = solver.inverseDiagonal();
        for (Eigen::Index i = 0; i < m; ++i)
            if (diagonal(i) > 0) errors[i] = std::hypot(w(i, 0), w(i, 1)) / diagonal(i);
        return errors;
    }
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
