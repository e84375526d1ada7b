#pragma once
#include <array>
#include <functional>

#include "geometry/ImagePixels.h"
#include "geometry/Mapping.h"
#include "interaction/AlignmentPoints.h"
#include "matching/PartnerSnap.h"

namespace matching {

// The images a pair's snap reads: each side's image as shown, and its original pixels.
struct PairImages {
    std::array<geometry::ImageFrame, 2> frames{};  // invalid where a side shows none
    std::function<GreyReader(int side)> pixels;    // an empty reader: none to read
    int canvasSize = 256;
    // Whether a side's pixels are read already; none: always. A snap never waits for a read (a
    // large image takes seconds): the pair is matched once its pixels are there.
    std::function<bool(int side)> ready;
};

// Snap Partner on one pair: the point the user clicked to make the pair is its anchor and stays
// (without a known anchor, as for a pair read from a file, the point of `side` is taken as one);
// the other is refined by correlation through the transform's local map, or with
// `throughOthers` through the affine fit of the other used pairs. The pair's snap state says how
// it went. True when the point moved.
bool SnapPairPartner(interaction::AlignmentPoints& points, int side, int pair, const PairImages& images,
                     const geometry::Mapping& mapping, bool throughOthers = false);

// Once three other pairs give an affine fit, the pairs snapped through a transform fitted to
// fewer, and those that could not be matched (their pixels readable), are matched again through
// it, all but `except`; and those placed while their pixels were still being read, through the
// transform while the others give no fit (`except` -1: none left out). True when a point moved.
bool SnapAgainThroughTheFit(interaction::AlignmentPoints& points, int except, const PairImages& images,
                            const geometry::Mapping& mapping);

}  // namespace matching
