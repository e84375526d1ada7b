#pragma once
#include "framework/VectorState.h"
#include "geometry/Mapping.h"

namespace render {

// A point mapped in the midst of painting. The painting libraries leave the upper halves of the
// processor's wide vector registers in use after drawing, and every older-style vector
// instruction of the map then pays a transition penalty: a spline's outline, mapped between the
// lines it draws, ran eight times slower. Cleared first, at the cost of one instruction.
inline bool MapAfterPainting(const geometry::Mapping& mapping, double& x, double& y, int from) {
    framework::ClearUpperVectorState();
    return mapping.map(x, y, from);
}

}  // namespace render
