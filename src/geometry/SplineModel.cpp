#include "geometry/SplineModel.h"

#include <algorithm>
#include <array>
#include <future>
#include <limits>
#include <memory>

#include "geometry/ModelMapping.h"

namespace geometry::models {

namespace {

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
    // The same with the derivative: d(r² log r)/dx = (x - cx)(log r² + 1), 0 at a centre.
    void at(double& x, double& y, Eigen::Matrix2d& j) const {
        const double px = n.x(x), py = n.y(y);
        double u = a(0, 0) + a(1, 0) * px + a(2, 0) * py, v = a(0, 1) + a(1, 1) * px + a(2, 1) * py;
        double uX = a(1, 0), uY = a(2, 0), vX = a(1, 1), vY = a(2, 1);
        for (std::size_t i = 0; i < cx.size(); ++i) {
            const double dx = px - cx[i], dy = py - cy[i], r2 = dx * dx + dy * dy;
            if (!(r2 > 0)) continue;
            const double logR2 = std::log(r2), k = 0.5 * r2 * logR2, g = logR2 + 1;
            u += w(i, 0) * k, v += w(i, 1) * k;
            uX += w(i, 0) * g * dx, uY += w(i, 0) * g * dy, vX += w(i, 1) * g * dx, vY += w(i, 1) * g * dy;
        }
        x = u, y = v;
        j << uX * n.scale, uY * n.scale, vX * n.scale, vY * n.scale;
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
    Matrix rotatedTop;                // the first three rows of Qᵀ(K + smoothing I)Q, past column 3
    Eigen::LLT<Matrix> llt;           // of its lower-right block
    bool ok = false;

    SplineSolver(const Normalisation& norm, std::span<const double> xs, std::span<const double> ys, double smoothing)
        : n(static_cast<Eigen::Index>(xs.size())) {
        if (n < 4) return;
        Matrix K, P;
        SplineMatrices(norm, xs, ys, smoothing, K, P);
        qr.compute(P);
        Matrix rotated = qr.householderQ().adjoint() * K;
        rotated = rotated * qr.householderQ();
        rotatedTop = rotated.topRightCorner(3, n - 3);  // all that the solves need beside the factor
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
        const Matrix rest = rotatedTargets.topRows(3) - rotatedTop * gamma;
        a = qr.matrixQR().topLeftCorner(3, 3).triangularView<Eigen::Upper>().solve(rest);
    }
    // The diagonal of Q₂M⁻¹Q₂ᵀ, M = Q₂ᵀ(K + smoothing I)Q₂: that of the whole system's inverse at
    // the pairs. Qᵀ = I - Y Tᵀ Yᵀ (its three reflections in compact form), so column i of Q₂ᵀ is
    // δᵢ - Y₂cᵢ with δᵢ the unit vector of row i - 3 (none for i < 3), Y₂ the rows of Y from 3
    // and cᵢ = Tᵀyᵢ; then (Q₂M⁻¹Q₂ᵀ)ᵢᵢ = (M⁻¹)ⱼⱼ - 2cᵢᵀ(Y₂ᵀM⁻¹)ⱼ + cᵢᵀ(Y₂ᵀM⁻¹Y₂)cᵢ. Only the
    // diagonal of M⁻¹ is needed whole: the squared column norms of L⁻¹, found a block of columns
    // at a time on the triangle below each, a third of the work of solving for all of Q₂ᵀ.
    Vector inverseDiagonal() const {
        const Eigen::Index m = n - 3;
        // Y (n x 3, unit leading entries) and T (upper triangular) of Q = H₀H₁H₂ = I - Y T Yᵀ.
        Matrix Y = Matrix::Zero(n, 3);
        for (Eigen::Index k = 0; k < 3; ++k) {
            Y(k, k) = 1;
            Y.col(k).tail(n - k - 1) = qr.matrixQR().col(k).tail(n - k - 1);
        }
        const Vector tau = qr.hCoeffs();
        Eigen::Matrix3d T = Eigen::Matrix3d::Zero();
        for (Eigen::Index k = 0; k < 3; ++k) {
            T(k, k) = tau(k);
            if (k > 0) {
                const Vector yk = Y.transpose().topRows(k) * Y.col(k);
                const Vector product = T.topLeftCorner(k, k).triangularView<Eigen::Upper>() * yk;
                T.col(k).head(k) = -tau(k) * product;
            }
        }
        const Matrix C = Y * T;  // row i: cᵢᵀ
        const Matrix Y2 = Y.bottomRows(m);
        const Matrix G = llt.solve(Y2);  // M⁻¹Y₂
        const Eigen::Matrix3d YGY = Y2.transpose() * G;
        // diag(M⁻¹) from L⁻¹'s columns, a block at a time. The block at column j costs (m - j)²:
        // the first fifth of the columns is half the work, done on a thread of its own when the
        // pairs are many.
        Vector diagonal(m);
        const Matrix lower = llt.matrixL();
        auto columns = [&](Eigen::Index from, Eigen::Index to) {
            constexpr Eigen::Index Block = 96;
            for (Eigen::Index j = from; j < to; j += Block) {
                const Eigen::Index width = std::min(Block, to - j), rows = m - j;
                Matrix X = Matrix::Zero(rows, width);
                X.topRows(width).setIdentity();
                lower.bottomRightCorner(rows, rows).triangularView<Eigen::Lower>().solveInPlace(X);
                diagonal.segment(j, width) = X.colwise().squaredNorm().transpose();
            }
        };
        const Eigen::Index half = m >= 400 ? static_cast<Eigen::Index>(0.206 * m) : 0;
        std::future<void> first = std::async(half > 0 ? std::launch::async : std::launch::deferred, columns, 0, half);
        columns(half, m);
        first.get();
        Vector out(n);
        for (Eigen::Index i = 0; i < n; ++i) {
            const Eigen::Vector3d c = C.row(i).transpose();
            double value = c.dot(YGY * c);
            if (i >= 3) value += diagonal(i - 3) - 2 * c.dot(G.row(i - 3).transpose());
            out(i) = value;
        }
        return out;
    }
};

// The last factor made on this thread, for the leave-one-out errors of the pairs just fitted.
struct KeptSolver {
    std::vector<double> xs, ys;
    double smoothing = 0;
    std::shared_ptr<const SplineSolver> solver;
};
std::shared_ptr<const SplineSolver> SolverFor(const Normalisation& n, std::span<const double> xs,
                                              std::span<const double> ys, double smoothing) {
    thread_local KeptSolver kept;
    if (kept.solver && kept.smoothing == smoothing && std::ranges::equal(kept.xs, xs) && std::ranges::equal(kept.ys, ys))
        return kept.solver;
    auto solver = std::make_shared<const SplineSolver>(n, xs, ys, smoothing);
    kept = {std::vector<double>(xs.begin(), xs.end()), std::vector<double>(ys.begin(), ys.end()), smoothing, solver};
    return solver;
}

std::optional<Spline> FitSpline(std::span<const double> xs, std::span<const double> ys, std::span<const double> us,
                                std::span<const double> vs, double smoothing) {
    Spline s;
    s.n = Normalisation::Of(xs, ys);
    const Eigen::Index count = static_cast<Eigen::Index>(xs.size());
    for (Eigen::Index i = 0; i < count; ++i) s.cx.push_back(s.n.x(xs[i])), s.cy.push_back(s.n.y(ys[i]));
    const std::shared_ptr<const SplineSolver> kept = SolverFor(s.n, xs, ys, smoothing);
    const SplineSolver& solver = *kept;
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
    SplineMapping(Spline forward, Spline reverse, std::vector<double> key)
        : ModelMapping(ModelKind::ThinPlateSpline, std::move(key)), forward_(std::move(forward)),
          reverse_(std::move(reverse)), orientation_(OrientationAt(*this, forward_.n.cx, forward_.n.cy)) {}
    bool forward(double& x, double& y) const override {
        forward_.at(x, y);
        return true;
    }
    bool forwardWithDerivative(double& x, double& y, Eigen::Matrix2d& j) const override {
        forward_.at(x, y, j);
        return true;
    }
    std::string describe() const override {
        // The bending energy: the sum over x' and y' of wᵀ K w, on the normalised blue points.
        const std::size_t count = forward_.cx.size();
        double energy = 0;
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t j = 0; j < count; ++j) {
                const double dx = forward_.cx[i] - forward_.cx[j], dy = forward_.cy[i] - forward_.cy[j];
                const double k = Kernel(dx * dx + dy * dy);
                energy += k * (forward_.w(i, 0) * forward_.w(j, 0) + forward_.w(i, 1) * forward_.w(j, 1));
            }
        return std::to_string(count) + " control points, bending energy " + Figure(std::abs(energy));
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

}  // namespace

SharedMapping SplineOf(const AlignmentPairs& p, double smoothing, std::string& problem) {
    // The reverse spline (the inverse's first guess) on a thread of its own when the pairs are
    // many enough to pay for one; the forward one here, last, so that its factor is the one kept
    // for the leave-one-out errors asked for next. A first guess needs no more than every k-th
    // of many pairs (Newton's steps on the forward spline finish the inverse): GuessPairs at most,
    // which keeps its factor from costing as much as the forward one's.
    auto fitReverse = [&p, smoothing] {
        constexpr std::size_t GuessPairs = 400;
        if (p.size() <= GuessPairs) return FitSpline(p.redX, p.redY, p.blueX, p.blueY, smoothing);
        std::array<std::vector<double>, 4> some;
        const double stride = double(p.size()) / GuessPairs;
        for (std::size_t k = 0; k < GuessPairs; ++k) {
            const std::size_t i = static_cast<std::size_t>(k * stride);
            some[0].push_back(p.redX[i]), some[1].push_back(p.redY[i]);
            some[2].push_back(p.blueX[i]), some[3].push_back(p.blueY[i]);
        }
        return FitSpline(some[0], some[1], some[2], some[3], smoothing);
    };
    constexpr std::size_t OwnThreadFrom = 200;
    const bool ownThread = p.size() >= OwnThreadFrom;
    std::future<std::optional<Spline>> reverseFit =
        std::async(ownThread ? std::launch::async : std::launch::deferred, fitReverse);
    if (!ownThread) reverseFit.wait();
    const auto forward = FitSpline(p.blueX, p.blueY, p.redX, p.redY, smoothing);
    const auto reverse = reverseFit.get();
    if (!forward || !reverse) {
        problem = "the pairs do not determine it";
        return nullptr;
    }
    std::vector<double> key{smoothing};
    key.insert(key.end(), forward->w.data(), forward->w.data() + forward->w.size());
    key.insert(key.end(), forward->a.data(), forward->a.data() + forward->a.size());
    key.insert(key.end(), p.blueX.begin(), p.blueX.end());
    key.insert(key.end(), p.blueY.begin(), p.blueY.end());
    return std::make_shared<const SplineMapping>(*forward, *reverse, std::move(key));
}

std::vector<double> SplineLeaveOneOut(const AlignmentPairs& p, double smoothing) {
    const std::size_t count = p.size();
    std::vector<double> errors(count, std::numeric_limits<double>::quiet_NaN());
    // Rippa's closed form: the error at pair i is w_i / (A⁻¹)_ii of the spline's system.
    const Normalisation n = Normalisation::Of(p.blueX, p.blueY);
    const std::shared_ptr<const SplineSolver> kept = SolverFor(n, p.blueX, p.blueY, smoothing);
    const SplineSolver& solver = *kept;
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

}  // namespace geometry::models
