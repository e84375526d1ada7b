#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "framework/BackgroundJob.h"
#include "geometry/ImagePixels.h"
#include "geometry/Mapping.h"
#include "geometry/TransformModels.h"
#include "matching/GreyImage.h"
#include "matching/PartnerSnap.h"

namespace matching {

// Pairs proposed by matching features of the two images: detected on working copies of about a
// megapixel (full-size detection costs seconds and gigabytes), matched both ways with a ratio
// test, kept where a robust projective map agrees with them or, grown out from those, the local
// map of their neighbours (a warp), whatever model is chosen: a suggestion is a correspondence,
// and the model is chosen afterwards. The same every time for the same images and pairs.
struct SuggestionRequest {
    GreyImage blue, red;                           // the working copies
    geometry::ImageFrame blueFrame, redFrame;      // the full images' sizes, which the copies scale
    // The current transform, when three pairs or more fix it: each blue feature is looked for
    // near where it puts it (which finds more, and on repetitive texture); null: whole images.
    geometry::SharedMapping guide;
    double guideReach = 0.03;                      // canvas fractions around the prediction
    // The chosen model: each pair's predicted error is its distance from this model's fit of them
    // all (which pairs are found does not depend on it).
    geometry::ModelKind model = geometry::ModelKind::Projective;
    // The full images' grey levels, for refining each red point by correlation to a tenth of a
    // pixel (their sizes are the frames'); none: refined on the working copies.
    GreyReader blueOriginal, redOriginal;
    // Waits until the original pixels are read (on the run's thread); false when they cannot be
    // (the working copies are refined on then). None: they are read already.
    std::function<bool()> originalsRead;
};

struct Suggestion {
    double blueX, blueY, redX, redY;  // canvas fractions
    double score;                     // 0..1: how much better the match is than the next best
    double error;                     // red image pixels from the least-squares fit of them all
                                      // (a spline's: from the spline through all the others)
};

struct Suggestions {
    std::vector<Suggestion> pairs;  // best first
    std::string failure;           // empty unless none were found: why
    // When some were found, what to know of them (they cover a small part of the overlap, the
    // chosen model leaves many far off its fit); empty when nothing needs saying.
    std::string note;
    int blueFeatures = 0, redFeatures = 0, matches = 0;
};

// Runs to the end unless `cancel` is set (then returns nothing and says so); `progress` hears
// 0..100 as it goes.
Suggestions SuggestPairs(const SuggestionRequest& request, const std::atomic<bool>& cancel,
                         const std::function<void(int percent)>& progress = {});

// Suggestions worked out on a thread of their own, one run at a time.
class SuggestionJob : public framework::BackgroundJob<Suggestions> {
public:
    bool start(SuggestionRequest request, Progress progress, Done done) {
        return BackgroundJob::start(
            [request = std::move(request)](const Progress& report, const std::atomic<bool>& cancel) {
                return SuggestPairs(request, cancel, report);
            },
            std::move(progress), std::move(done));
    }
};

}  // namespace matching
