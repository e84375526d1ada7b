#include "fullres/LanczosInterpolator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace fullres {

namespace {

constexpr int Lobes = 3, Window = 2 * Lobes;
// Fractional positions are quantised to 1/256 of a pixel, far below what eight bits can show.
constexpr int Steps = 256;

double Lanczos(double x) {
    if (x == 0) return 1;
    if (std::abs(x) >= Lobes) return 0;
    const double px = M_PI * x;
    return Lobes * std::sin(px) * std::sin(px / Lobes) / (px * px);
}

// Weights of taps -2..3 around the pixel at or before the point, each row summing to one so
// that flat areas stay exactly flat.
struct Weights {
    std::array<std::array<float, Window>, Steps + 1> rows{};
    Weights() {
        for (int s = 0; s <= Steps; ++s) {
            const double f = double(s) / Steps;
            double sum = 0;
            for (int k = 0; k < Window; ++k) sum += Lanczos(f - (k - (Lobes - 1)));
            for (int k = 0; k < Window; ++k) rows[s][k] = float(Lanczos(f - (k - (Lobes - 1))) / sum);
        }
    }
};
const Weights& Table() {
    static const Weights table;
    return table;
}

struct TessaroLanczos {
    VipsInterpolate parent;
};
struct TessaroLanczosClass {
    VipsInterpolateClass parent_class;
};

G_DEFINE_TYPE(TessaroLanczos, tessaro_lanczos, VIPS_TYPE_INTERPOLATE)

// Integer samples are rounded and kept within their type's range; floating-point ones (libvips
// premultiplies an image with alpha in float before it resamples it) are passed on as they are.
template <typename T>
T Stored(float v) {
    if constexpr (std::is_floating_point_v<T>) {
        return T(v);
    } else {
        const double r = std::round(double(v));
        return T(std::clamp(r, double(std::numeric_limits<T>::lowest()), double(std::numeric_limits<T>::max())));
    }
}

// libvips passes the point with pixel ix's sample at x = ix; the region holds the window from
// (ix - 2, iy - 2). Samples are of type T, bands interleaved.
template <typename T>
void InterpolateAs(void* out, VipsRegion* in, double x, double y) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const auto& wx = Table().rows[int(std::lround((x - ix) * Steps))];
    const auto& wy = Table().rows[int(std::lround((y - iy) * Steps))];
    const int bands = in->im->Bands;
    const std::size_t line = VIPS_REGION_LSKIP(in) / sizeof(T);
    const T* top = reinterpret_cast<const T*>(VIPS_REGION_ADDR(in, ix - (Lobes - 1), iy - (Lobes - 1)));
    T* pel = static_cast<T*>(out);
    for (int b = 0; b < bands; ++b) {
        float sum = 0;
        for (int r = 0; r < Window; ++r) {
            const T* p = top + r * line + b;
            float row = 0;
            for (int k = 0; k < Window; ++k) row += wx[k] * float(p[k * bands]);
            sum += wy[r] * row;
        }
        pel[b] = Stored<T>(sum);
    }
}

void Interpolate(VipsInterpolate*, void* out, VipsRegion* in, double x, double y) {
    switch (in->im->BandFmt) {
    case VIPS_FORMAT_UCHAR: return InterpolateAs<std::uint8_t>(out, in, x, y);
    case VIPS_FORMAT_CHAR: return InterpolateAs<std::int8_t>(out, in, x, y);
    case VIPS_FORMAT_USHORT: return InterpolateAs<std::uint16_t>(out, in, x, y);
    case VIPS_FORMAT_SHORT: return InterpolateAs<std::int16_t>(out, in, x, y);
    case VIPS_FORMAT_UINT: return InterpolateAs<std::uint32_t>(out, in, x, y);
    case VIPS_FORMAT_INT: return InterpolateAs<std::int32_t>(out, in, x, y);
    case VIPS_FORMAT_FLOAT: return InterpolateAs<float>(out, in, x, y);
    case VIPS_FORMAT_DOUBLE: return InterpolateAs<double>(out, in, x, y);
    default: break;  // complex formats: never handed to an interpolator by the export
    }
}

void tessaro_lanczos_class_init(TessaroLanczosClass* klass) {
    VipsObjectClass* object = VIPS_OBJECT_CLASS(klass);
    object->nickname = "tessaro_lanczos3";
    object->description = "Lanczos interpolation, three lobes";
    VipsInterpolateClass* interpolate = VIPS_INTERPOLATE_CLASS(klass);
    interpolate->interpolate = Interpolate;
    interpolate->window_size = Window;
    interpolate->window_offset = Lobes - 1;
}

void tessaro_lanczos_init(TessaroLanczos*) {}

}  // namespace

VipsInterpolate* NewLanczos3() {
    Table();  // built once, before the worker threads ask for it
    return VIPS_INTERPOLATE(g_object_new(tessaro_lanczos_get_type(), nullptr));
}

}  // namespace fullres
