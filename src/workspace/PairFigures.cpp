#include "framework/Numbers.h"
#include "matching/PartnerSnap.h"
#include "tools/PairsWindow.h"
#include "workspace/WindowComponents.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowOverlay.h"

// The figures of the pairs under the current transform, and the pairs table that shows them.

analysis::FitReport WindowOverlay::fitReport(bool compareModels) const {
    const int n = Points.upperBound() + 1;
    std::unique_ptr<bool[]> usedArray(new bool[n > 0 ? n : 1]), attentionArray(new bool[n > 0 ? n : 1]);
    for (int k = 0; k < n; ++k) {
        usedArray[k] = Points.state(k).used;
        attentionArray[k] = Points.state(k).needsAttention();
    }
    analysis::AnalysisInput input;
    input.pairs = Points.view();
    input.used = {usedArray.get(), static_cast<std::size_t>(n)};
    input.needsAttention = {attentionArray.get(), static_cast<std::size_t>(n)};
    input.mapping = transform();
    input.canvasSize = CanvasSize;
    input.frames = ShownFrames(*this);
    if (components_->model.mapping()) {
        input.model = components_->model.fit->kind;
        input.smoothing = components_->model.smoothing;
    }
    input.compareModels = compareModels;
    return analysis::Analyse(input);
}

void WindowOverlay::refreshPairsWindow() {
    if (!components_->pairsWindow || !components_->pairsWindow->isVisible()) return;
    const analysis::FitReport report = fitReport(true);
    const auto frames = ShownFrames(*this);
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    std::vector<tools::PairRow> rows;
    rows.reserve(report.pairs.size());
    for (int k = 0; k <= Points.upperBound(); ++k) {
        tools::PairRow row;
        row.pair = k;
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
            row.snapNote = QStringLiteral("partner not snapped: %1")
                               .arg(QString::fromStdString(
                                   matching::SnapFailureText(static_cast<matching::SnapFailure>(state.snapFailure))));
            row.notSnapped = true;
            break;
        case interaction::PairState::Snap::None: break;
        }
        rows.push_back(row);
    }
    components_->pairsWindow->showReport(report, std::move(rows));
}
