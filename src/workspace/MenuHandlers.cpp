/*
 * Binds the window's menu item names to actions, each a small lambda capturing the window and
 * mostly delegating to a member operation. Toggle items flip their own check mark in the menu bar
 * first, and several then read it back to decide what to do. The transform-model items are bound
 * separately through addModelHandlers.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// Each menu command of the window is a few lines that call the operation doing the work.
void WindowOverlay::AddMenuHandlers() {
    // Lambdas that capture m by reference refer to the menu bar object itself, not to this local
    // name.
    auto& m = *menuBar_;
    m.setWindowHandler("FileNewEraseAll", [this] { _FileNewEraseAll_Action(); });
    m.setWindowHandler("FileSaveAsImage", [this] { _FileSaveAsImage_Action(); });
    m.setWindowHandler("FileQuit", [this] { quit(); });
    m.setWindowHandler("FileOpenBlueImage", [this] { _FileOpenImage_Action(0); });
    m.setWindowHandler("FileOpenRedImage", [this] { _FileOpenImage_Action(1); });
    m.setWindowHandler("FileOpenAlignment", [this] { _FileOpenAlignment_Action(); });
    // The flag is what separates Save from Save As.
    m.setWindowHandler("FileSaveAlignment", [this] { components_->session.save(false); });
    m.setWindowHandler("FileSaveAlignmentAs", [this] { components_->session.save(true); });
    m.setWindowHandler("FileImportPoints", [this] { _FileImportPoints_Action(); });
    m.setWindowHandler("FileExportPoints", [this] { _FileExportPoints_Action(); });
    m.setWindowHandler("FileExportAlignedImage", [this] { _FileExportAlignedImage_Action(); });

    // Resetting the parameters is noted as a change and closes an undo step, as a typed parameter
    // does.
    m.setWindowHandler("EditResetParameters", [this] {
        ResetParameters();
        noteChange();
        components_->editing.endStep();
    });
    m.setWindowHandler("EditClearAlignmentPoints", [this] { ClearAlignmentPoints(); });
    m.setWindowHandler("EditClearBlue", [this] { ClearLines(0); });
    m.setWindowHandler("EditClearRed", [this] { ClearLines(1); });
    // Both sides are cleared in turn, blue (0) first and then red (1).
    m.setWindowHandler("EditClearBoth", [this] {
        ClearLines(0);
        ClearLines(1);
    });
    m.setWindowHandler("EditClearBlueImages", [this] { ClearImages(0); });
    m.setWindowHandler("EditClearRedImages", [this] { ClearImages(1); });
    m.setWindowHandler("EditClearAllImages", [this] {
        ClearImages(0);
        ClearImages(1);
    });
    // The standard editing commands act on the focused parameter field.
    auto onFocusedField = [](auto command) {
        return [command] {
            if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) command(field);
        };
    };
    // This Undo is the field's own text undo; pair changes have separate undo and redo items under
    // Tools.
    m.setWindowHandler("EditUndo", onFocusedField([](QLineEdit* f) { f->undo(); }));
    m.setWindowHandler("EditCut", onFocusedField([](QLineEdit* f) { f->cut(); }));
    m.setWindowHandler("EditCopy", onFocusedField([](QLineEdit* f) { f->copy(); }));
    m.setWindowHandler("EditPaste", onFocusedField([](QLineEdit* f) { f->paste(); }));
    m.setWindowHandler("EditClear", onFocusedField([](QLineEdit* f) { f->del(); }));

    struct Orientation {
        const char* item;
        int code;
    };
    // Each orientation exists for both images: the mirrors pass 1 or 2 and the rotations pass 90,
    // 270 or 180, so MirrorVert becomes AdjBlueMirrorVert calling RotateMirrorMenu(0, 2).
    for (auto [item, code] : {Orientation{"MirrorHor", 1}, Orientation{"MirrorVert", 2},
                              Orientation{"RotateR90", 90}, Orientation{"RotateL90", 270},
                              Orientation{"Rotate180", 180}}) {
        // code = code copies the structured binding into the lambda, because structured bindings
        // cannot be captured directly before C++20.
        m.setWindowHandler(QStringLiteral("AdjBlue") + item, [this, code = code] { RotateMirrorMenu(0, code); });
        m.setWindowHandler(QStringLiteral("AdjRed") + item, [this, code = code] { RotateMirrorMenu(1, code); });
    }
    // The three modes are tab indices 0, 1 and 2 of TP, and UpdateModeMenu checks the matching
    // item when the tab changes.
    m.setWindowHandler("ImageDefineAlignment", [this] { TP->setCurrentIndex(0); });
    m.setWindowHandler("ImageDrawLines", [this] { TP->setCurrentIndex(1); });
    m.setWindowHandler("ImageNavigate", [this] { TP->setCurrentIndex(2); });
    m.setWindowHandler("ImageAutoFit", [this, &m] {
        // The check is flipped first, so PBcalc is visible only while ImageAutoFit ends up
        // unchecked.
        m.setChecked("ImageAutoFit", !m.checked("ImageAutoFit"));
        PBcalc->setVisible(!m.checked("ImageAutoFit"));
    });

    m.setWindowHandler("Size256", [this] { chooseDisplaySize(256); });
    m.setWindowHandler("Size512", [this] { chooseDisplaySize(512); });
    m.setWindowHandler("Size1024", [this] { chooseDisplaySize(1024); });
    m.setWindowHandler("SizePen1", [this] { ChangePenSize(1); });
    m.setWindowHandler("SizePen2", [this] { ChangePenSize(2); });
    m.setWindowHandler("SizePen3", [this] { ChangePenSize(3); });
    m.setWindowHandler("SizeSmoothLines", [this] { ToggleSmoothLines(); });

    m.setWindowHandler("ToolsPairs", [this] { showPairsWindow(); });
    m.setWindowHandler("ToolsUndoPairChange", [this] { components_->editing.undoStep(); });
    m.setWindowHandler("ToolsRedoPairChange", [this] { components_->editing.redoStep(); });
    // Only the check mark changes here; code that reads ToolsPreciseFit consults it later.
    m.setWindowHandler("ToolsPreciseFit", [&m] { m.setChecked("ToolsPreciseFit", !m.checked("ToolsPreciseFit")); });
    // setView receives the state the item is about to take, which is the current check negated.
    m.setWindowHandler("ToolsOverlay", [this, &m] { setView(render::CanvasViews::Overlay, !m.checked("ToolsOverlay")); });
    m.setWindowHandler("ToolsDifference", [this, &m] { setView(render::CanvasViews::Difference, !m.checked("ToolsDifference")); });
    m.setWindowHandler("ToolsShowResiduals", [this, &m] {
        setView(render::CanvasViews::Arrows, !m.checked("ToolsShowResiduals"));
    });
    // The transform-model items and the spline smoothing item are bound in addModelHandlers.
    addModelHandlers();
    m.setWindowHandler("ToolsSuggestPairs", [this] { suggestPairs(); });
    m.setWindowHandler("ToolsViewSettings", [this] { showViewWindow(); });
    m.setWindowHandler("ToolsMagnifier", [this] { showMagnifier(); });
    m.setWindowHandler("ToolsSnapPartner", [this, &m] {
        // The check is flipped before being read back, so pixels are requested only when snapping
        // has just been switched on.
        m.setChecked("ToolsSnapPartner", !m.checked("ToolsSnapPartner"));
        // Read now, so that the first release does not wait for a large image.
        if (m.checked("ToolsSnapPartner"))
            for (int side = 0; side < 2; ++side) originalPixels(side);
    });
}
