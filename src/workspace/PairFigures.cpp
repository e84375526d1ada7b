/*
 * Builds the analysis input from the pairs, the transform, the canvas size and the shown frames,
 * and turns the resulting report into rows of the pairs table. figureInput copies each index's
 * used and attention flags from 0 up to upperBound, and adds the chosen model only while that
 * model maps. refreshPairsWindow runs a residuals-only analysis at once and hands the fuller input
 * to c.figures to be worked out aside, showing the quick result merged with the last answer in the
 * meantime. showPairsReport converts each pair's positions into pixels of its own image.
 */
#include <limits>
#include <memory>

#include "framework/Numbers.h"
#include "matching/PartnerSnap.h"
#include "tools/PairsWindow.h"
#include "workspace/WindowComponents.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowOverlay.h"

// The figures of the pairs under the current transform, and the pairs table that shows them.

analysis::OwnedAnalysisInput WindowOverlay::figureInput() const {
    // upperBound is the highest pair index, so n is a count, and max clamps a negative count to
    // zero.
    const int n = Points.upperBound() + 1;
    analysis::OwnedAnalysisInput owned(Points.view(), static_cast<std::size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) {
        owned.used[k] = Points.state(k).used;
        owned.needsAttention[k] = Points.state(k).needsAttention();
    }
    analysis::AnalysisInput& input = owned.input;
    input.mapping = transform();
    input.canvasSize = CanvasSize;
    input.frames = ShownFrames(*this);
    // Model kind and smoothing are set only while the chosen model maps; otherwise the input keeps
    // its defaults.
    if (components_->model.mapping()) {
        input.model = components_->model.fit->kind;
        input.smoothing = components_->model.smoothing;
    }
    return owned;
}

analysis::FitReport WindowOverlay::fitReport(bool compareModels) const {
    analysis::OwnedAnalysisInput owned = figureInput();
    // The caller chooses whether the report also compares models.
    owned.input.compareModels = compareModels;
    return analysis::Analyse(owned.input);
}

void WindowOverlay::refreshPairsWindow() {
    WindowComponents& c = *components_;
    // No analysis runs while the table is closed or hidden; showPairsWindow refreshes it once it
    // is shown.
    if (!c.pairsWindow || !c.pairsWindow->isVisible()) return;
    // The residuals at once; the leave-one-out errors, suspects and models compared worked out
    // aside (a quarter of a second for a thousand pairs, at every move of a drag), the last ones
    // shown meanwhile while they fit the pairs.
    analysis::OwnedAnalysisInput owned = figureInput();
    owned.input.residualsOnly = true;
    const analysis::FitReport quick = analysis::Analyse(owned.input);
    owned.input.compareModels = true;
    // The input is moved into the request, so owned is not used after this line.
    c.figures.ask(std::move(owned));
    showPairsReport(c.figures.withLastAnswer(quick));
}

void WindowOverlay::showPairsReport(const analysis::FitReport& report) {
    const auto frames = ShownFrames(*this);
    // NaN marks a coordinate whose side has no valid frame.
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    std::vector<tools::PairRow> rows;
    rows.reserve(report.pairs.size());
    // The loop stops at whichever is shorter, the pairs or the report's rows, so no index beyond
    // the report is read.
    for (int k = 0; k <= Points.upperBound() && k < static_cast<int>(report.pairs.size()); ++k) {
        tools::PairRow row;
        row.pair = k;
        // frames[0] is the blue image and frames[1] the red one, matching sides 0 and 1.
        const auto& [blue, red] = frames;
        row.blueX = blue.valid() ? blue.pixelX(Points.PointBRx[0][k]) : none;
        row.blueY = blue.valid() ? blue.pixelY(Points.PointBRy[0][k]) : none;
        row.redX = red.valid() ? red.pixelX(Points.PointBRx[1][k]) : none;
        row.redY = red.valid() ? red.pixelY(Points.PointBRy[1][k]) : none;
        row.figures = report.pairs[k];
        const interaction::PairState state = Points.state(k);
        switch (state.snap) {
        case interaction::PairState::Snap::Snapped: row.snapNote = QStringLiteral("partner snapped"); break;
        case interaction::PairState::Snap::NotSnapped:
            // snapFailure is kept as an integer and cast back to SnapFailure to get its text.
            row.snapNote = QStringLiteral("partner not snapped: %1")
                               .arg(QString::fromStdString(
                                   matching::SnapFailureText(static_cast<matching::SnapFailure>(state.snapFailure))));
            // notSnapped flags the row separately from its note text.
            row.notSnapped = true;
            break;
        case interaction::PairState::Snap::None: break;
        }
        rows.push_back(row);
    }
    components_->pairsWindow->showReport(report, std::move(rows));
}
