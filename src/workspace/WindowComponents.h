#pragma once
#include <QRect>
#include <array>
#include <vector>

#include "analysis/FiguresInBackground.h"
#include "document/AlignmentSession.h"
#include "framework/Timer.h"
#include "fullres/AlignedExport.h"
#include "fullres/ExportJob.h"
#include "fullres/ShownOriginals.h"
#include "geometry/ChosenModel.h"
#include "interaction/PairEditing.h"
#include "matching/SuggestionSession.h"
#include "render/CanvasCompositor.h"
#include "render/CanvasPainter.h"
#include "render/CanvasViews.h"
#include "render/ImageLoader.h"

class QWidget;
namespace tools {
class MagnifierWindow;
class PairsWindow;
class SuggestionsWindow;
class ViewWindow;
}

// What the main window owns beyond its fields and controls: the components that keep the
// document, the canvases' pictures, the original pixels, the export and the pair editing, the
// pointer last seen, the controls' places, and the tool windows. The window calls them; the
// program's start and the tests reach them through WindowOverlay::components().
struct WindowComponents {
    explicit WindowComponents(document::SessionHost& host) : session(host) {}

    document::AlignmentSession session;                   // the file, unsaved changes, the recovery file
    interaction::PairEditing editing;                     // undo steps and the selected pair
    geometry::ChosenModel model;                          // the transform model and its fit
    std::array<render::CanvasCompositor, 2> compositors;  // what each canvas keeps between paints
    render::CanvasViews views;                            // overlay, difference, arrows, blink
    std::vector<render::PairMarks> pairMarks;             // rebuilt for each paint
    fullres::ShownOriginals originals{render::OpenOriginalPixels};
    analysis::FiguresInBackground figures;  // the pairs table's slow figures, aside
    framework::Timer originalsTimer;  // looks for pixels read, to show them
    fullres::ExportJob exportJob;
    matching::SuggestionSession suggestions;  // the run under way and the list it left
    bool polishNextFit = false;  // the next fit of the twelve parameters to their optimum
    fullres::ExportResult lastExport;

    struct Hovered {
        int side = -1;        // none
        double x = 0, y = 0;  // canvas fractions
    } hovered;                // the pointer on a canvas, last seen
    int hoveredCanvas = -1;   // the canvas under the pointer, for the blink key

    struct Placement {
        QWidget* control;
        QRect design;  // window coordinates at display size 256
        int page;      // tab the control sits on; -1 for the window itself
        bool anchoredBottom;
    };
    std::vector<Placement> placements;
    std::array<QWidget*, 3> pages{};

    tools::MagnifierWindow* magnifier = nullptr;
    tools::PairsWindow* pairsWindow = nullptr;
    tools::ViewWindow* viewWindow = nullptr;
    tools::SuggestionsWindow* suggestionsWindow = nullptr;
};
