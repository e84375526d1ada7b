#include "geometry/Mapping.h"

#include <cmath>
#include <cstring>

namespace geometry {

std::array<double, 6> AffineThrough(const Mapping& mapping, int from, const ImageFrame& in, const ImageFrame& out) {
    // A corner the map does not reach makes the matrix NaN, which every consumer refuses, rather
    // than the corner left where it was (which reads as the identity there).
    auto at = [&](double x, double y) {
        double fx = in.fractionX(x), fy = in.fractionY(y);
        if (!mapping.map(fx, fy, from)) return std::array<double, 2>{NAN, NAN};
        return std::array<double, 2>{out.pixelX(fx), out.pixelY(fy)};
    };
    const double w = in.width, h = in.height;
    const auto o = at(0, 0), ex = at(w, 0), ey = at(0, h);
    return {(ex[0] - o[0]) / w, (ey[0] - o[0]) / h, o[0], (ex[1] - o[1]) / w, (ey[1] - o[1]) / h, o[1]};
}

std::array<double, 6> PixelAffine(const ParameterVector& parameters, int from, const ImageFrame& in,
                                  const ImageFrame& out) {
    return AffineThrough(ParameterMapping(parameters), from, in, out);
}

std::array<double, 6> LocalPixelAffine(const Mapping& mapping, int from, const ImageFrame& in, const ImageFrame& out,
                                       double x, double y) {
    if (const auto affine = mapping.affine(from, in, out)) return *affine;
    // Central differences a pixel either side: the map's derivative at the point.
    auto at = [&](double px, double py) {
        double fx = in.fractionX(px), fy = in.fractionY(py);
        mapping.map(fx, fy, from);
        return std::array<double, 2>{out.pixelX(fx), out.pixelY(fy)};
    };
    const auto centre = at(x, y), right = at(x + 1, y), left = at(x - 1, y), down = at(x, y + 1), up = at(x, y - 1);
    const double a = (right[0] - left[0]) / 2, b = (down[0] - up[0]) / 2;
    const double c = (right[1] - left[1]) / 2, d = (down[1] - up[1]) / 2;
    return {a, b, centre[0] - a * x - b * y, c, d, centre[1] - c * x - d * y};
}

SharedMapping MappingOf(const ParameterVector& parameters) {
    thread_local ParameterVector last{};
    thread_local SharedMapping made;
    // Compared bit for bit: -0 and 0, equal as numbers, may map points to other bits.
    if (!made || std::memcmp(last.data(), parameters.data(), sizeof last) != 0) {
        made = std::make_shared<const ParameterMapping>(parameters);
        last = parameters;
    }
    return made;
}

const SharedMapping& IdentityMapping() {
    static const SharedMapping identity = MappingOf(DefaultParameters);
    return identity;
}

}  // namespace geometry
