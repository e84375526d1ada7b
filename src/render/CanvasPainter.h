#pragma once
#include <array>
#include <span>

#include "framework/Color.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "geometry/AlignmentPairs.h"
#include "geometry/Parameters.h"
#include "geometry/Segment.h"

namespace render {

// How a pair's markers differ from the plain ones; pairs beyond the list are plain.
struct PairMarks {
    bool unused = false;    // left out of the fit: thin rings and no connecting line
    int placedSide = -1;    // this side's point was put inside the canvas by the program: ringed
};

// Everything one canvas shows: its background and, by mode, the alignment markers of both sides
// ("Define Alignment") or the lines of both sides ("Draw Lines"); "Navigate" shows the background
// only.
struct CanvasScene {
    int side = 0;
    int mode = 0;
    const framework::Picture* background = nullptr;
    geometry::AlignmentPairs pairs;
    std::array<std::span<const geometry::Segment>, 2> lines;
    geometry::ParameterVector parameters = geometry::DefaultParameters;
    std::array<framework::Color, 2> sideColors{};
    int canvasSize = 256;
    int markerRadius = 10;
    int penSize = 2;
    bool notSmoothLines = false;
    std::span<const PairMarks> marks;
    int selectedPair = -1;  // ringed on both canvases
};

void PaintCanvas(framework::Graphics& g, const CanvasScene& scene);

// The markers of every pair on the canvas of `side`: a grey ring where the partner lands under
// the transform, joined by a grey line when the rings are apart, and a ring in the side's colour
// on the side's own point. Later pairs paint over earlier ones.
void DrawAlignmentMarkers(framework::Graphics& g, const CanvasScene& scene);

// The area of the canvas that pair k's markers, its extra rings and connecting line cover, with the canvas's own
// point of the pair at (ownX, ownY) in canvas fractions.
QRect MarkerArea(const CanvasScene& scene, int k, double ownX, double ownY);

// The two-pixel frame hugging each canvas from outside, in its side's colour.
void DrawCanvasFrames(framework::Graphics& g, const std::array<QRect, 2>& canvases,
                      const std::array<framework::Color, 2>& colors);

}  // namespace render
