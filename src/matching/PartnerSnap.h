#pragma once
#include <array>
#include <functional>
#include <string>

namespace matching {

// Grey levels (0..255) of a rectangle of an image's pixels, row after row into `out`
// (width x height values); what lies beyond the image is read as mid grey.
using GreyReader = std::function<void(int left, int top, int width, int height, float* out)>;

// Refining a pair's partner by normalised cross-correlation: the pixels around the placed point,
// mapped through the current transform into the partner image's grid, are looked for around the
// partner. Positions are continuous image pixels, (0, 0) the top-left corner of the first pixel.
struct SnapRequest {
    GreyReader placed, partner;             // the image of the placed point; the partner's
    double pointX = 0, pointY = 0;          // the placed point, in its image's pixels
    double partnerX = 0, partnerY = 0;      // the partner now, in its image's pixels
    // Placed image pixels to partner image pixels: x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5.
    std::array<double, 6> placedToPartner{1, 0, 0, 0, 1, 0};
    int patchRadius = 12;   // the compared patch is 2r+1 partner pixels square
    int searchRadius = 16;  // how far the partner may move at first, in partner pixels
    // A best match at the edge of the search, or a weak one, may lie beyond it: the search grows,
    // doubling, to four times its first radius but not beyond this one, before it gives up.
    int maxSearchRadius = 512;
    double minScore = 0.8;  // correlation below this is a weak match
};

// Why a partner was not snapped.
enum class SnapFailure : unsigned char { None, NoTransform, ScalesDiffer, TooLittleDetail, WeakMatch, NoPeakInReach, NoPixels,
                                         PixelsBeingRead };
// In words, for the pairs table and the canvas's tooltip.
std::string SnapFailureText(SnapFailure failure);

struct SnapResult {
    bool moved = false;  // false: not snapped, the partner stays
    double x = 0, y = 0; // where the partner goes (its old place when not moved)
    double score = 0;    // the correlation at the peak, -1..1
    SnapFailure failure = SnapFailure::None;
    std::string reason;  // SnapFailureText(failure)
};

SnapResult SnapPartner(const SnapRequest& request);

// The first search radius, in partner pixels: a hand misses by up to five canvas pixels on
// either canvas, on the partner's directly, on the placed point's through the transform
// (`scale`, partner pixels per placed pixel). `*PerCanvasPixel`: image pixels per canvas pixel.
int SearchRadiusFor(double placedPerCanvasPixel, double partnerPerCanvasPixel, double scale);

}  // namespace matching
