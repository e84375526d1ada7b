#include "fullres/CoordinateMap.h"

namespace fullres {

namespace {

struct MapState {
    geometry::SharedMapping mapping;
    int targetSide;
    geometry::ImageFrame target, source;
    double scaleX, scaleY;
};

constexpr float Nowhere = -1e7f;

int Generate(VipsRegion* region, void*, void* a, void*, gboolean*) {
    const auto* state = static_cast<const MapState*>(a);
    const VipsRect& r = region->valid;
    for (int y = r.top; y < r.top + r.height; ++y) {
        auto* out = reinterpret_cast<float*>(VIPS_REGION_ADDR(region, r.left, y));
        const double fy = state->target.fractionY(y + 0.5);
        for (int x = r.left; x < r.left + r.width; ++x, out += 2) {
            double u = state->target.fractionX(x + 0.5), v = fy;
            if (!state->mapping->map(u, v, state->targetSide)) {
                out[0] = out[1] = Nowhere;
                continue;
            }
            // Corner-based source pixels to the centre-based coordinates libvips samples at.
            out[0] = static_cast<float>(state->source.pixelX(u) / state->scaleX - 0.5);
            out[1] = static_cast<float>(state->source.pixelY(v) / state->scaleY - 0.5);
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

}  // namespace fullres
