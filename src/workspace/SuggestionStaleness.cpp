#include "tools/SuggestionsWindow.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// Suggestions belong to the images they were made from: a list kept in canvas fractions would
// sit on other features once another image is shown, or the same one turned, and Accept All
// would make wrong pairs of it.

void WindowOverlay::dropStaleSuggestions() {
    WindowComponents& c = *components_;
    const bool running = c.suggestionJob.busy(), listed = c.suggestions.size() > 0;
    if (!running && !listed) return;
    const ShownSources now = ShownSourcesOf(*this);
    if (running && !(c.runFrom == now)) c.suggestionJob.cancel();  // its end says so
    if (!listed || c.suggestionsFrom == now) return;
    c.suggestions.assign({});
    if (c.suggestionsWindow)
        c.suggestionsWindow->showRows({}, QStringLiteral("The images changed since the pairs were suggested: the "
                                                         "suggestions were cleared. Suggest Pairs again for these."));
    CVbr[0]->refresh();
    CVbr[1]->refresh();
}
