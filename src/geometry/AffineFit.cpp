/*
 * Fits an affine map to point pairs by least squares, solving both output coordinates at once with
 * a pivoted QR on centred inputs.
 */
#include "geometry/AffineFit.h"

#include <Eigen/Dense>

namespace geometry {

std::optional<std::array<double, 6>> FitAffine(const std::vector<Correspondence>& pairs) {
    if (pairs.size() < 3) return std::nullopt;
    // Centred, so that far-off coordinates do not swamp the normal equations.
    double cx = 0, cy = 0;
    for (const Correspondence& p : pairs) cx += p.x, cy += p.y;
    cx /= double(pairs.size()), cy /= double(pairs.size());
    Eigen::MatrixXd X(pairs.size(), 3);
    Eigen::MatrixXd Y(pairs.size(), 2);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        X.row(Eigen::Index(k)) << pairs[k].x - cx, pairs[k].y - cy, 1;
        Y.row(Eigen::Index(k)) << pairs[k].u, pairs[k].v;
    }
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(X);
    // Rank below 3: all points on one line or at one spot, so no unique map.
    if (qr.rank() < 3) return std::nullopt;
    const Eigen::MatrixXd B = qr.solve(Y);  // rows: x, y, 1; columns: u, v
    // Undoes the centring: u = a(x-cx) + b(y-cy) + c gives m2 = c - a cx - b cy.
    return std::array<double, 6>{B(0, 0), B(1, 0), B(2, 0) - B(0, 0) * cx - B(1, 0) * cy,
                                 B(0, 1), B(1, 1), B(2, 1) - B(0, 1) * cx - B(1, 1) * cy};
}

}  // namespace geometry
