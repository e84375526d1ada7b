#pragma once
// What the transform models share, for their fits only: the points' normalisation, a map's
// derivative, and the mapping every fitted model is (both ways, with its inverse by Newton's
// method where it has no closed one).
#include <Eigen/Dense>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Mapping.h"
#include "geometry/TransformModels.h"

namespace geometry::models {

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

// The derivative of the map `f` (blue to red) at (x, y) by central differences; false where `f`
// has no value.
template <typename F>
bool Derivative(const F& f, double x, double y, Eigen::Matrix2d& j) {
    constexpr double Step = 1e-6;
    double ax = x + Step, ay = y, bx = x - Step, by = y, cx = x, cy = y + Step, dx = x, dy = y - Step;
    if (!f(ax, ay) || !f(bx, by) || !f(cx, cy) || !f(dx, dy)) return false;
    j << (ax - bx) / (2 * Step), (cx - dx) / (2 * Step), (ay - by) / (2 * Step), (cy - dy) / (2 * Step);
    return true;
}

inline bool IsAffineKind(ModelKind kind) {
    return kind == ModelKind::Offset || kind == ModelKind::Similarity || kind == ModelKind::Affine;
}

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
        // A map that fails anywhere (a singular similarity) has no matrix: the consumers map
        // point by point and meet the failure where it is.
        const std::array<double, 6> m = AffineThrough(*this, from, in, out);
        for (double v : m)
            if (!std::isfinite(v)) return std::nullopt;
        return m;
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
    // The fitted map in words, for the pairs table.
    virtual std::string describe() const = 0;
    // Blue to red with the map's derivative there; by central differences unless a model knows
    // its own.
    virtual bool forwardWithDerivative(double& x, double& y, Eigen::Matrix2d& j) const {
        auto f = [this](double& u, double& v) { return forward(u, v); };
        return Derivative(f, x, y, j) && forward(x, y);
    }

protected:
    // Red to blue by Newton's method on the forward map from a first guess (the reverse fit):
    // none where it does not converge or lands where the map folds over (its orientation there
    // differs from its orientation at the pairs' centre).
    bool invertByNewton(double& x, double& y, double guessX, double guessY, double orientation) const {
        const double tx = x, ty = y;
        double gx = guessX, gy = guessY;
        for (int iteration = 0; iteration < 30; ++iteration) {
            double fx = gx, fy = gy;
            Eigen::Matrix2d j;
            if (!forwardWithDerivative(fx, fy, j)) return false;
            const double rx = fx - tx, ry = fy - ty;
            const double det = j.determinant();
            if (!std::isfinite(det) || det == 0 || (det > 0) != (orientation > 0)) return false;
            const double sx = (j(1, 1) * rx - j(0, 1) * ry) / det, sy = (-j(1, 0) * rx + j(0, 0) * ry) / det;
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

// Numbers as the descriptions show them: enough digits to tell the fits apart.
inline std::string Figure(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The sign of a map's orientation at (x, y): which way round it turns the plane there.
inline double OrientationAt(const ModelMapping& m, double x, double y) {
    Eigen::Matrix2d j;
    return Derivative([&m](double& u, double& v) { return m.forward(u, v); }, x, y, j) ? j.determinant() : 0;
}

}  // namespace geometry::models
