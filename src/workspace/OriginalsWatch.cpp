#include "framework/Timer.h"
#include "fullres/OriginalPixels.h"
#include "matching/PairSnap.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// The original pixels read aside: what waited for them (the magnifier's lenses, partners to
// snap) served once they are there, without the interface ever waiting on a read.

matching::PairImages SnapImagesOf(WindowOverlay& window) {
    matching::PairImages images{ShownFrames(window), {}, window.CanvasSize, {}};
    images.pixels = [&window](int side) {
        const std::shared_ptr<fullres::OriginalPixels> pixels = window.originalPixels(side);
        return pixels ? fullres::OriginalPixels::GreyReader(pixels) : matching::GreyReader();
    };
    images.ready = [&window](int side) {
        const std::shared_ptr<fullres::OriginalPixels> pixels = window.originalPixels(side);
        return !pixels || pixels->ready();  // none: said as unreadable by the reader's absence
    };
    return images;
}

void WindowOverlay::watchOriginalPixels() {
    framework::Timer& timer = components_->originalsTimer;
    timer.setPeriod(100);
    timer.onAction = [this] {
        if (components_->originals.reading()) return components_->originalsTimer.reset();
        updateMagnifier();
        // Partners placed while the pixels were read, matched now (as after a release).
        if (!menuBar_->checked("ToolsSnapPartner")) return;
        if (matching::SnapAgainThroughTheFit(Points, -1, SnapImagesOf(*this), *transform()) &&
            menuBar_->checked("ImageAutoFit"))
            FindAlignment();
        CVbr[0]->refresh();
        CVbr[1]->refresh();
        noteModelChanges();
    };
    timer.reset();
}
