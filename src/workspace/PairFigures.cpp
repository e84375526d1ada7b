#include <QMetaObject>

#include <functional>
#include <limits>
#include <memory>

#include "framework/Numbers.h"
#include "matching/PartnerSnap.h"
#include "tools/PairsWindow.h"
#include "workspace/WindowComponents.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowOverlay.h"

// The figures of the pairs under the current transform, and the pairs table that shows them.

void WindowOverlay::withFigureInput(const std::function<void(analysis::AnalysisInput&)>& use) const {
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
    use(input);
}

analysis::FitReport WindowOverlay::fitReport(bool compareModels) const {
    analysis::FitReport report;
    withFigureInput([&](analysis::AnalysisInput& input) {
        input.compareModels = compareModels;
        report = analysis::Analyse(input);
    });
    return report;
}

void WindowOverlay::refreshPairsWindow() {
    WindowComponents& c = *components_;
    if (!c.pairsWindow || !c.pairsWindow->isVisible()) return;
    // The residuals at once; the leave-one-out errors, suspects and models compared worked out
    // aside (a quarter of a second for a thousand pairs, at every move of a drag), the last ones
    // shown meanwhile while they fit the pairs.
    analysis::FitReport report;
    withFigureInput([&](analysis::AnalysisInput& input) {
        input.residualsOnly = true;
        report = analysis::Analyse(input);
        input.residualsOnly = false;
        input.compareModels = true;
        c.figures.ask(input);
    });
    if (c.figuresShown && c.figuresShown->pairs.size() == report.pairs.size()) {
        const analysis::FitReport& last = *c.figuresShown;
        for (std::size_t k = 0; k < report.pairs.size(); ++k) {
            report.pairs[k].leaveOneOutCanvas = last.pairs[k].leaveOneOutCanvas;
            report.pairs[k].leaveOneOutImage = last.pairs[k].leaveOneOutImage;
            report.pairs[k].suspect = last.pairs[k].suspect;
        }
        report.models = last.models, report.supportedModel = last.supportedModel;
        report.tooFewToTell = last.tooFewToTell, report.splineSampled = last.splineSampled;
    }
    showPairsReport(report);
}

void WindowOverlay::connectFigures() {
    components_->figures.setDone([this](std::uint64_t ticket, const analysis::FitReport& report) {
        QMetaObject::invokeMethod(this, [this, ticket, report] {
            WindowComponents& c = *components_;
            if (ticket != c.figures.lastAsked()) return;  // the pairs have changed since
            c.figuresShown = report;
            if (c.pairsWindow && c.pairsWindow->isVisible()) showPairsReport(report);
        });
    });
}

void WindowOverlay::showPairsReport(const analysis::FitReport& report) {
    const auto frames = ShownFrames(*this);
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    std::vector<tools::PairRow> rows;
    rows.reserve(report.pairs.size());
    for (int k = 0; k <= Points.upperBound() && k < static_cast<int>(report.pairs.size()); ++k) {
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
