#pragma once
#include <QTransform>
#include <array>
#include <optional>
#include <span>

#include "framework/Color.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "geometry/AlignmentPairs.h"
#include "geometry/Mapping.h"
#include "geometry/Segment.h"

namespace render {

// How a pair's markers differ from the plain ones; pairs beyond the list are plain.
struct PairMarks {
    bool unused = false;    // left out of the fit: thin rings and no connecting line
    int placedSide = -1;    // this side's point was put inside the canvas by the program: ringed
    int notSnappedSide = -1;  // this side's point Snap Partner could not match: ringed in violet
};

// The other image laid over a canvas through the transform: blended at an opacity, or as the
// absolute difference of the two; off, nothing is drawn.
struct OverlayLook {
    enum Kind { Off, Blend, Difference } kind = Off;
    double opacity = 0.5;          // 0 to 1, for Blend
    const QImage* image = nullptr;  // the other side's image as its canvas shows it
    QRectF at;                      // where it lies on the other canvas (canvas pixels)
};

// Arrows from each used pair's point to where the transform puts its partner, lengthened by
// `magnification`, coloured by the distance (green, amber, red as in the pairs table).
struct ResidualArrows {
    bool shown = false;
    double magnification = 10;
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
    unsigned linesRevision = 0;  // the line store's, for kept pictures of the lines
    geometry::SharedMapping mapping = geometry::IdentityMapping();  // the transform between the canvases
    std::array<framework::Color, 2> sideColors{};
    int canvasSize = 256;
    int markerRadius = 10;
    int penSize = 2;
    bool notSmoothLines = false;
    std::span<const PairMarks> marks;
    int selectedPair = -1;  // ringed on both canvases
    OverlayLook overlay;
    ResidualArrows arrows;
    // Pairs the program suggests, not yet taken: this side's points (canvas fractions), drawn as
    // hollow squares in a colour of their own; the selected one ringed.
    std::span<const double> suggestedX, suggestedY;
    int selectedSuggestion = -1;
};

// The other image mapped onto this canvas (over the background, under markers and lines).
void DrawOverlay(framework::Graphics& g, const CanvasScene& scene);
// The residual arrows (over everything else).
void DrawResidualArrows(framework::Graphics& g, const CanvasScene& scene);
// Canvas pixels of side `from` to canvas pixels of the other side, when the transform is affine
// (three points fix it); none when it is not.
std::optional<QTransform> CanvasMapping(const geometry::Mapping& mapping, int from, int canvasSize);

void PaintCanvas(framework::Graphics& g, const CanvasScene& scene);

// The markers of every pair on the canvas of `side`: a grey ring where the partner lands under
// the transform, joined by a grey line when the rings are apart, and a ring in the side's colour
// on the side's own point. Later pairs paint over earlier ones.
void DrawAlignmentMarkers(framework::Graphics& g, const CanvasScene& scene);

// The area of the canvas that pair k's markers, its extra rings and connecting line cover, with the canvas's own
// point of the pair at (ownX, ownY) in canvas fractions.
QRect MarkerArea(const CanvasScene& scene, int k, double ownX, double ownY);

// The suggested pairs' points on this canvas (over the markers).
void DrawSuggestions(framework::Graphics& g, const CanvasScene& scene);

// The two-pixel frame hugging each canvas from outside, in its side's colour.
void DrawCanvasFrames(framework::Graphics& g, const std::array<QRect, 2>& canvases,
                      const std::array<framework::Color, 2>& colors);

}  // namespace render
