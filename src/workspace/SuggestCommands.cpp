#include <QImage>
#include <QMetaObject>

#include <algorithm>
#include <limits>

#include "document/AlignmentFile.h"
#include "framework/Platform.h"
#include "fullres/OriginalPixels.h"
#include "tools/SuggestionsWindow.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WorkingCopy.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// Tools › Suggest Pairs: pairs proposed by matching the two images, worked out on a thread of
// their own, listed in their tool window and drawn on the canvases until accepted or rejected.



void WindowOverlay::suggestPairs() {
    WindowComponents& c = *components_;
    const render::KeptImage* blue = ShownImage(*this, 0);
    const render::KeptImage* red = ShownImage(*this, 1);
    if (!blue || !red) {
        framework::Platform().messageBox(QStringLiteral("Suggest Pairs needs an image on both sides."));
        return;
    }
    if (c.suggestions.busy()) return;  // one run at a time
    if (!c.suggestionsWindow) {
        c.suggestionsWindow = new tools::SuggestionsWindow(this);
        tools::SuggestionsWindow* w = c.suggestionsWindow;
        w->onCancel = [this] { components_->suggestions.cancel(); };
        w->onAccept = [this](std::vector<int> rows) { acceptSuggestions(std::move(rows)); };
        w->onReject = [this](std::vector<int> rows) { rejectSuggestions(std::move(rows)); };
        w->onAcceptAll = [this] { acceptSuggestions(components_->suggestions.list().rowsFrom(0)); };
        w->onRejectAll = [this] { rejectSuggestions(components_->suggestions.list().rowsFrom(0)); };
        w->onKeep = [this](int count) { rejectSuggestions(components_->suggestions.list().rowsFrom(count)); };
        w->onUndoReject = [this] {
            if (components_->suggestions.list().undoReject()) showSuggestions(QString());
        };
        c.suggestions.onCleared = [this] {
            showSuggestions(QStringLiteral("The images changed since the pairs were suggested: the suggestions were "
                                           "cleared. Suggest Pairs again for these."));
        };
        w->onSelected = [this](int row) {
            components_->suggestions.list().select(row);
            CVbr[0]->refresh();
            CVbr[1]->refresh();
        };
    }
    c.suggestionsWindow->show();
    c.suggestionsWindow->raise();
    c.suggestionsWindow->showWorking(0);

    matching::SuggestionRequest request;
    request.blue = WorkingCopy(blue->picture.image());
    request.red = WorkingCopy(red->picture.image());
    const auto frames = ShownFrames(*this);
    request.blueFrame = frames[0], request.redFrame = frames[1];
    // Guided by the transform once three used pairs fix it; filtered by the chosen model's proxy.
    if (Points.usedCount() >= 3) request.guide = transform();
    if (c.model.kind) request.model = *c.model.kind;
    else request.model = geometry::ModelKind::Affine;  // the twelve parameters are an affine map
    // Refined on the original pixels, waited for aside when they are still being read, so that
    // every run gives the same suggestions, whenever it starts.
    std::array<std::shared_ptr<fullres::OriginalPixels>, 2> originals{originalPixels(0), originalPixels(1)};
    if (originals[0] && originals[1]) {
        request.blueOriginal = fullres::OriginalPixels::GreyReader(originals[0]);
        request.redOriginal = fullres::OriginalPixels::GreyReader(originals[1]);
        request.originalsRead = [originals] { return originals[0]->prepare() && originals[1]->prepare(); };
    }
    const auto onProgress = [this](int percent) {
        QMetaObject::invokeMethod(this, [this, percent] {
            if (components_->suggestionsWindow) components_->suggestionsWindow->showWorking(percent);
        });
    };
    const auto onDone = [this](const matching::Suggestions& found) {
        QMetaObject::invokeMethod(this, [this, found] {
            // The list shown before a run that did not end on these images stays (unless it is
            // stale too, and gone).
            switch (components_->suggestions.end(found, ShownSourcesOf(*this))) {
            case matching::SuggestionSession::Ended::Cancelled: return showSuggestions(QStringLiteral("Cancelled."));
            case matching::SuggestionSession::Ended::ImagesChanged:
                return showSuggestions(QStringLiteral("The images changed while the pairs were worked out: the run "
                                                      "was cancelled. Suggest Pairs again for these."));
            case matching::SuggestionSession::Ended::Listed: break;
            }
            showSuggestions(found.failure.empty()
                                ? QString()
                                : QStringLiteral("No consistent pairs found: %1.").arg(QString::fromStdString(found.failure)),
                            QString::fromStdString(found.note));
        });
    };
    c.suggestions.start(std::move(request), ShownSourcesOf(*this), onProgress, onDone);
}

void WindowOverlay::showSuggestions(const QString& said, const QString& note) {
    WindowComponents& c = *components_;
    const auto frames = ShownFrames(*this);
    std::vector<tools::SuggestionRow> rows;
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const matching::Suggestion& s : c.suggestions.list()) {
        rows.push_back({frames[0].valid() ? frames[0].pixelX(s.blueX) : none,
                        frames[0].valid() ? frames[0].pixelY(s.blueY) : none,
                        frames[1].valid() ? frames[1].pixelX(s.redX) : none,
                        frames[1].valid() ? frames[1].pixelY(s.redY) : none, s.score, s.error});
    }
    if (c.suggestionsWindow) {
        const int count = static_cast<int>(c.suggestions.list().size());
        const QString status = !said.isEmpty() ? said
                               : count == 0   ? QStringLiteral("No suggestions left.")
                                              : QStringLiteral("%1 suggested, best first.%2")
                                                  .arg(count == 1 ? QStringLiteral("1 pair") : QStringLiteral("%1 pairs").arg(count),
                                                       note.isEmpty() ? QString() : QStringLiteral(" Note: %1.").arg(note));
        c.suggestionsWindow->showRows(rows, status);
        c.suggestionsWindow->setCanUndoReject(c.suggestions.list().canUndoReject());
    }
    CVbr[0]->refresh();
    CVbr[1]->refresh();
}

void WindowOverlay::acceptSuggestions(std::vector<int> rows) {
    // An alignment holds at most MaxPairs pairs (what can be saved): the best of the rows that fit
    // are accepted, the rest stay on the list.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int room = document::MaxPairs - static_cast<int>(Points.PointBRx[0].size());
    QString full;
    if (static_cast<int>(rows.size()) > std::max(room, 0)) {
        full = QStringLiteral("an alignment holds at most %1 pairs: %2 accepted, %3 left on the list")
                   .arg(document::MaxPairs).arg(std::max(room, 0)).arg(static_cast<int>(rows.size()) - std::max(room, 0));
        rows.resize(std::max(room, 0));
    }
    const std::vector<matching::Suggestion> taken = components_->suggestions.list().take(std::move(rows));
    if (taken.empty()) return showSuggestions(QString(), full);
    std::array<std::vector<double>, 2> x = Points.PointBRx, y = Points.PointBRy;
    std::vector<interaction::PairState> states = Points.states;
    states.resize(x[0].size());
    for (const matching::Suggestion& s : taken) {
        x[0].push_back(s.blueX), y[0].push_back(s.blueY), x[1].push_back(s.redX), y[1].push_back(s.redY);
        states.push_back({});
    }
    Points.assign(x, y, std::move(states));
    Tools.pointTool.forgetHover();
    showSuggestions(QString(), full);  // off the list: they are pairs now
    // As after a release: the fit (to the optimum), the canvases, the table, one undo step.
    components_->polishNextFit = true;
    afterPairEdit();
    components_->polishNextFit = false;  // Auto Fit off: no fit ran
}

void WindowOverlay::rejectSuggestions(std::vector<int> rows) {
    if (components_->suggestions.list().reject(std::move(rows))) showSuggestions(QString());
}
