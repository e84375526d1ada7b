#include "geometry/ProjectiveModel.h"

#include <limits>
#include <span>

#include "geometry/ModelMapping.h"

namespace geometry::models {

namespace {

// The projective map as its 3 x 3 matrix on canvas fractions, and its inverse.
class ProjectiveMapping final : public ModelMapping {
public:
    explicit ProjectiveMapping(const Eigen::Matrix3d& h)
        : ModelMapping(ModelKind::Projective, std::vector<double>(h.data(), h.data() + 9)), h_(h),
          inverse_(h.inverse()) {}
    bool forward(double& x, double& y) const override { return Apply(h_, x, y); }
    bool backward(double& x, double& y) const override { return Apply(inverse_, x, y); }
    std::string describe() const override {
        std::string text = "3 × 3 matrix (canvas fractions):";
        for (int r = 0; r < 3; ++r) {
            text += r ? "; " : " [";
            for (int c = 0; c < 3; ++c) {
                if (c) text += ' ';
                text += Figure(h_(r, c));
            }
        }
        return text + "]";
    }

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


// The pairs with their blue points moved so that the blue centroid is the origin. The fits are
// made there, with the matrix's last entry (its weight at the centroid) held at 1: the pairs lie
// on the valid side of the horizon of a map that fits them, so that weight is positive and far
// from zero wherever the horizon runs; at canvas (0, 0) it may be zero or of either sign.
struct CentredPairs {
    std::vector<double> blueX, blueY;
    std::span<const double> redX, redY;
    double cx = 0, cy = 0;
    static CentredPairs Of(const AlignmentPairs& p) {
        CentredPairs c{{p.blueX.begin(), p.blueX.end()}, {p.blueY.begin(), p.blueY.end()}, p.redX, p.redY, 0, 0};
        const std::size_t count = p.size();
        for (std::size_t i = 0; i < count; ++i) c.cx += p.blueX[i], c.cy += p.blueY[i];
        if (count) c.cx /= static_cast<double>(count), c.cy /= static_cast<double>(count);
        for (std::size_t i = 0; i < count; ++i) c.blueX[i] -= c.cx, c.blueY[i] -= c.cy;
        return c;
    }
    std::size_t size() const { return blueX.size(); }
    // The matrix on canvas fractions of one fitted here.
    Eigen::Matrix3d onCanvas(const Eigen::Matrix3d& centred) const {
        Eigen::Matrix3d shift;
        shift << 1, 0, -cx, 0, 1, -cy, 0, 0, 1;
        return centred * shift;
    }
};

// The Jacobian of where H puts blue point (x, y) by its first eight entries (the last held at 1),
// and that point (u, v); false at or beyond the horizon.
bool ProjectiveJacobian(const Eigen::Matrix3d& H, double x, double y, Eigen::Matrix<double, 2, 8>& j, double& u,
                        double& v) {
    const Eigen::Vector3d q = H * Eigen::Vector3d(x, y, 1);
    if (!(q.z() > 1e-12)) return false;
    const double iz = 1 / q.z();
    u = q.x() / q.z(), v = q.y() / q.z();
    j << x * iz, y * iz, iz, 0, 0, 0, -u * x * iz, -u * y * iz,  //
        0, 0, 0, x * iz, y * iz, iz, -v * x * iz, -v * y * iz;
    return true;
}

// Gauss-Newton steps from H on the distances in the red canvas, which the least squares are about,
// over every pair but `except` (the last entry of H held at 1). A step that would put a pair
// beyond the horizon is halved until it does not.
Eigen::Matrix3d RefineProjective(Eigen::Matrix3d H, const CentredPairs& p, std::ptrdiff_t except, int steps = 30) {
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(p.size());
    for (int iteration = 0; iteration < steps; ++iteration) {
        Eigen::Matrix<double, 8, 8> normal = Eigen::Matrix<double, 8, 8>::Zero();
        Eigen::Matrix<double, 8, 1> gradient = Eigen::Matrix<double, 8, 1>::Zero();
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            if (i == except) continue;
            Eigen::Matrix<double, 2, 8> j;
            double u, v;
            if (!ProjectiveJacobian(H, p.blueX[i], p.blueY[i], j, u, v)) return H;
            const Eigen::Matrix<double, 8, 1> jx = j.row(0).transpose(), jy = j.row(1).transpose();
            normal.noalias() += jx * jx.transpose() + jy * jy.transpose();
            gradient.noalias() += jx * (u - p.redX[i]) + jy * (v - p.redY[i]);
        }
        Eigen::Matrix<double, 8, 1> step = normal.ldlt().solve(-gradient);
        if (!step.allFinite()) break;
        Eigen::Matrix3d next = H;
        for (int halving = 0;; ++halving) {
            next = H;
            for (int k = 0; k < 8; ++k) next(k / 3, k % 3) += step(k);
            bool valid = true;
            for (std::ptrdiff_t i = 0; i < count && valid; ++i)
                valid = i == except || next.row(2).dot(Eigen::Vector3d(p.blueX[i], p.blueY[i], 1)) > 1e-12;
            if (valid) break;
            if (halving == 30) return H;
            step /= 2;
        }
        H = next;
        if (step.norm() < 1e-12 * (1 + H.norm())) break;  // far below a thousandth of a pixel
    }
    return H;
}

// The projective map through the pairs, on their centred blue points: the normalised direct
// linear solution, then Gauss-Newton steps on the red distances. None when the pairs do not
// determine one; `astride` is set when the map that fits them best puts its horizon among them
// (no single projective map sends them all where they go).
std::optional<Eigen::Matrix3d> SolveProjective(const CentredPairs& p, bool& astride) {
    astride = false;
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
    // The weight at the centroid: the sign that puts the pairs on the valid side, and the scale.
    if (!H.allFinite() || !(std::abs(H(2, 2)) > 1e-12 * H.norm())) {
        astride = H.allFinite();
        return std::nullopt;
    }
    H /= H(2, 2);
    for (std::size_t i = 0; i < p.size(); ++i)
        if (!(H.row(2).dot(Eigen::Vector3d(p.blueX[i], p.blueY[i], 1)) > 1e-12)) {
            astride = true;
            return std::nullopt;
        }
    if (count > 4) H = RefineProjective(H, p, -1);
    if (!H.allFinite() || std::abs(H.determinant()) < 1e-300) return std::nullopt;
    return H;
}

}  // namespace

SharedMapping ProjectiveOf(const AlignmentPairs& p, std::string& problem) {
    const CentredPairs centred = CentredPairs::Of(p);
    bool astride = false;
    const auto h = SolveProjective(centred, astride);
    if (!h) {
        problem = astride ? "no projective map sends every pair where it goes: the one nearest to them puts its "
                            "horizon among the pairs"
                          : "the pairs do not determine a projective map (three or more of them lie on a line)";
        return nullptr;
    }
    return std::make_shared<const ProjectiveMapping>(centred.onCanvas(*h));
}

std::vector<double> ProjectiveLeaveOneOut(const AlignmentPairs& p) {
    constexpr std::size_t RefitAllFrom = 1000;
    constexpr int RefitSteps = 5;
    const std::size_t count = p.size();
    std::vector<double> errors(count, std::numeric_limits<double>::quiet_NaN());
    // No closed form: refitted without each pair, from the fit of all of them (a few Gauss-Newton
    // steps reach the optimum without it).
    const CentredPairs c = CentredPairs::Of(p);
    bool astride = false;
    const std::optional<Eigen::Matrix3d> all = SolveProjective(c, astride);
    if (!all) return errors;
    // The first step of each refit from the normal equations of all pairs less the pair's own
    // part, which costs nothing per pair; the steps after it go over the others.
    std::vector<Eigen::Matrix<double, 2, 8>> jacobians(count);
    std::vector<Eigen::Vector2d> residuals(count);
    Eigen::Matrix<double, 8, 8> normal = Eigen::Matrix<double, 8, 8>::Zero();
    Eigen::Matrix<double, 8, 1> gradient = Eigen::Matrix<double, 8, 1>::Zero();
    for (std::size_t i = 0; i < count; ++i) {
        double u, v;
        if (!ProjectiveJacobian(*all, c.blueX[i], c.blueY[i], jacobians[i], u, v)) return errors;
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
        // Past a thousand pairs that first step is the refit to far below a pixel (one pair moves
        // the fit by about 1/n, the step leaves about 1/n² of that), and further steps over every
        // other pair would make the figures a wait of seconds. Below that, a few steps: pairs that
        // fit no projective map keep them from converging (3 s for a thousand such with thirty).
        const Eigen::Matrix3d H =
            count > RefitAllFrom ? start : RefineProjective(start, c, static_cast<std::ptrdiff_t>(out), RefitSteps);
        const Eigen::Vector3d q = H * Eigen::Vector3d(c.blueX[out], c.blueY[out], 1);
        if (q.z() > 1e-12) errors[out] = std::hypot(q.x() / q.z() - p.redX[out], q.y() / q.z() - p.redY[out]);
    }
    return errors;
}

}  // namespace geometry::models
