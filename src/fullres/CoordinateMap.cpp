#include <vips/vips.h>

#include "fullres/CoordinateMap.h"

#include <cmath>
#include <vector>

namespace fullres {

namespace {

// The map is taken exactly at the corners of cells of this many target pixels, and in between
// as the straight blend of its corners wherever that stays within Tolerance source pixels of
// the map at the cell's centre (where a smooth map departs most from the blend); any other cell,
// and any cell with a corner the map does not reach, is mapped pixel by pixel. A spline of a
// hundred pairs costs a hundred logarithms a pixel: this is what keeps its export near the
// affine one's pace.
constexpr int Cell = 8;
constexpr double Tolerance = 0.01;

struct MapState {
    geometry::SharedMapping mapping;
    int targetSide;
    geometry::ImageFrame target, source;
    double scaleX, scaleY;

    // Target pixel position (x, y) to the source coordinates libvips samples at; false where the
    // map does not reach.
    bool at(double x, double y, double& sx, double& sy) const {
        double u = target.fractionX(x), v = target.fractionY(y);
        if (!mapping->map(u, v, targetSide)) return false;
        // Corner-based source pixels to the centre-based coordinates libvips samples at.
        sx = source.pixelX(u) / scaleX - 0.5;
        sy = source.pixelY(v) / scaleY - 0.5;
        return std::isfinite(sx) && std::isfinite(sy);
    }
};

constexpr float Nowhere = -1e7f;

void Exactly(const MapState& state, VipsRegion* region, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y) {
        auto* out = reinterpret_cast<float*>(VIPS_REGION_ADDR(region, left, y));
        for (int x = left; x < right; ++x, out += 2) {
            double sx, sy;
            if (state.at(x + 0.5, y + 0.5, sx, sy)) out[0] = static_cast<float>(sx), out[1] = static_cast<float>(sy);
            else out[0] = out[1] = Nowhere;
        }
    }
}

int Generate(VipsRegion* region, void*, void* a, void*, gboolean*) {
    const auto* state = static_cast<const MapState*>(a);
    const VipsRect& r = region->valid;
    // The cells' corners on a grid fixed to the whole image, so that every region maps alike.
    const int firstX = r.left / Cell, lastX = (r.left + r.width + Cell - 1) / Cell;
    const int firstY = r.top / Cell, lastY = (r.top + r.height + Cell - 1) / Cell;
    const int columns = lastX - firstX + 1;
    std::vector<double> cx(std::size_t(columns) * (lastY - firstY + 1)), cy(cx.size());
    std::vector<char> reached(cx.size());
    for (int j = firstY; j <= lastY; ++j)
        for (int i = firstX; i <= lastX; ++i) {
            const std::size_t n = std::size_t(j - firstY) * columns + (i - firstX);
            reached[n] = state->at(i * Cell + 0.5, j * Cell + 0.5, cx[n], cy[n]);
        }
    for (int j = firstY; j < lastY; ++j)
        for (int i = firstX; i < lastX; ++i) {
            const int left = std::max(i * Cell, r.left), right = std::min((i + 1) * Cell, r.left + r.width);
            const int top = std::max(j * Cell, r.top), bottom = std::min((j + 1) * Cell, r.top + r.height);
            const std::size_t n00 = std::size_t(j - firstY) * columns + (i - firstX), n10 = n00 + 1,
                              n01 = n00 + columns, n11 = n01 + 1;
            bool blend = reached[n00] && reached[n10] && reached[n01] && reached[n11];
            if (blend) {
                double mx, my;
                const double bx = (cx[n00] + cx[n10] + cx[n01] + cx[n11]) / 4,
                             by = (cy[n00] + cy[n10] + cy[n01] + cy[n11]) / 4;
                blend = state->at((i + 0.5) * Cell + 0.5, (j + 0.5) * Cell + 0.5, mx, my) &&
                        std::hypot(mx - bx, my - by) <= Tolerance;
            }
            if (!blend) {
                Exactly(*state, region, left, top, right, bottom);
                continue;
            }
            for (int y = top; y < bottom; ++y) {
                auto* out = reinterpret_cast<float*>(VIPS_REGION_ADDR(region, left, y));
                const double ty = double(y - j * Cell) / Cell;
                const double lx = cx[n00] + (cx[n01] - cx[n00]) * ty, ly = cy[n00] + (cy[n01] - cy[n00]) * ty;
                const double rx = cx[n10] + (cx[n11] - cx[n10]) * ty, ry = cy[n10] + (cy[n11] - cy[n10]) * ty;
                for (int x = left; x < right; ++x, out += 2) {
                    const double tx = double(x - i * Cell) / Cell;
                    out[0] = static_cast<float>(lx + (rx - lx) * tx);
                    out[1] = static_cast<float>(ly + (ry - ly) * tx);
                }
            }
        }
    return 0;
}

void Release(VipsImage*, gpointer state) { delete static_cast<MapState*>(state); }

}  // namespace

VipsImage* CoordinateMap(geometry::SharedMapping mapping, int targetSide, const geometry::ImageFrame& target,
                         const geometry::ImageFrame& source, double scaleX, double scaleY) {
    VipsImage* image = vips_image_new();
    vips_image_init_fields(image, static_cast<int>(target.width), static_cast<int>(target.height), 2,
                           VIPS_FORMAT_FLOAT, VIPS_CODING_NONE, VIPS_INTERPRETATION_MULTIBAND, 1, 1);
    if (vips_image_pipelinev(image, VIPS_DEMAND_STYLE_THINSTRIP, nullptr)) {
        g_object_unref(image);
        return nullptr;
    }
    auto* state = new MapState{std::move(mapping), targetSide, target, source, scaleX, scaleY};
    g_signal_connect(image, "postclose", G_CALLBACK(Release), state);
    if (vips_image_generate(image, nullptr, Generate, nullptr, state, nullptr)) {
        g_object_unref(image);
        return nullptr;
    }
    return image;
}

bool ReachesSource(const geometry::Mapping& mapping, int targetSide, const geometry::ImageFrame& target,
                   const geometry::ImageFrame& source) {
    constexpr int Steps = 128;
    for (int j = 0; j <= Steps; ++j)
        for (int i = 0; i <= Steps; ++i) {
            double u = target.fractionX(target.width * i / Steps), v = target.fractionY(target.height * j / Steps);
            if (!mapping.map(u, v, targetSide)) continue;
            const double x = source.pixelX(u), y = source.pixelY(v);
            if (x >= 0 && y >= 0 && x <= source.width && y <= source.height) return true;
        }
    return false;
}

}  // namespace fullres
