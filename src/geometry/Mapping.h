#pragma once
#include <array>
#include <memory>
#include <optional>

#include "geometry/ImagePixels.h"
#include "geometry/Parameters.h"
#include "geometry/Transform.h"

namespace geometry {

// The transform between the two canvases as everything that maps a point sees it. Whatever kind
// of transform is fitted, painting, the tools, the figures and the export reach it through this
// alone, so a new kind is added in one place.
class Mapping {
public:
    virtual ~Mapping() = default;
    // Maps (x, y), canvas fractions of side `from`, into the other side's canvas fractions.
    // False where the transform has no value there; the point is then left as it was.
    virtual bool map(double& x, double& y, int from) const = 0;
    // The pixels of image `from` (placed by `in`) to the other image's pixels (placed by `out`)
    // as the affine matrix of PixelAffine, when the transform is affine; none when it is not.
    virtual std::optional<std::array<double, 6>> affine(int from, const ImageFrame& in, const ImageFrame& out) const = 0;
    // Whether `other` maps every point as this one does: what kept pictures compare to know
    // whether they were drawn through the same transform.
    virtual bool sameAs(const Mapping& other) const = 0;
};

// The matrix of a map that is affine, from where it puts three corners of image `from`'s pixels
// (placed by `in`) in the other image's (placed by `out`).
std::array<double, 6> AffineThrough(const Mapping& mapping, int from, const ImageFrame& in, const ImageFrame& out);

// The twelve-parameter transform: offset, and per image rotation, scale and skew. It maps a point
// to the same bits as AnyShift does with its parameter vector.
class ParameterMapping final : public Mapping {
public:
    explicit ParameterMapping(const ParameterVector& parameters = DefaultParameters)
        : parameters_(parameters), terms_(TransformTerms::From(parameters.data())) {}

    bool map(double& x, double& y, int from) const override {
        MapPoint(terms_, x, y, from);
        return true;
    }
    std::optional<std::array<double, 6>> affine(int from, const ImageFrame& in, const ImageFrame& out) const override {
        return AffineThrough(*this, from, in, out);
    }
    bool sameAs(const Mapping& other) const override {
        const auto* same = dynamic_cast<const ParameterMapping*>(&other);
        return same && same->parameters_ == parameters_;
    }
    const ParameterVector& parameters() const { return parameters_; }

private:
    ParameterVector parameters_;
    TransformTerms terms_;
};

// A transform shared by those who read it while it is current (a paint, a job on a thread).
using SharedMapping = std::shared_ptr<const Mapping>;

// The twelve-parameter transform of `parameters`. The same vector is asked for at every event and
// paint: the mapping last made on this thread for the same bits is handed out again.
SharedMapping MappingOf(const ParameterVector& parameters);

// The map near pixel (x, y) of image `from` as an affine one between pixel grids (placed by
// `in` and `out`): the transform's own matrix when it is affine, else its derivative there.
std::array<double, 6> LocalPixelAffine(const Mapping& mapping, int from, const ImageFrame& in, const ImageFrame& out,
                                       double x, double y);

// The identity, for scenes and contexts built before any transform is known.
const SharedMapping& IdentityMapping();

}  // namespace geometry
