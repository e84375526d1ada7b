#pragma once
#include <QMainWindow>
#include <array>
#include <memory>
#include <vector>

#include <atomic>
#include <thread>

#include "document/Alignment.h"
#include "document/AlignmentSession.h"
#include "document/PointLists.h"
#include "fullres/AlignedExport.h"
#include "fullres/ExportJob.h"
#include "fullres/ShownOriginals.h"
#include "document/RecoveryStore.h"
#include "framework/Canvas.h"
#include "framework/Color.h"
#include "framework/MenuBar.h"
#include "framework/PaintedPanel.h"
#include "framework/Picture.h"
#include "framework/Timer.h"
#include "interaction/AlignmentPoints.h"
#include "interaction/CanvasTools.h"
#include "interaction/LineStore.h"
#include "interaction/PairEditing.h"
#include "interaction/PairHistory.h"
#include "analysis/FitAnalysis.h"
#include "render/CanvasCompositor.h"
#include "render/CanvasPainter.h"
#include "render/CanvasViews.h"
#include "render/ImageLoader.h"
#include "render/KeptImage.h"
#include "render/LinePainter.h"
#include "render/LineLayer.h"
#include "render/BackgroundPainter.h"
#include "render/ScaledImageCache.h"

namespace framework {
class TransientNotice;
}
namespace fullres {
class OriginalPixels;
}
namespace tools {
class MagnifierWindow;
class PairsWindow;
class ViewWindow;
}
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The main window: it holds the whole workspace (images, alignment points, lines, parameters,
// display size) and every handler of the program's commands and controls.
class WindowOverlay : public QMainWindow, private document::SessionHost {
    Q_OBJECT
public:
    static constexpr int MaxSegmentIndex = interaction::LineStore::MaxSegmentIndex;
    static constexpr int DesignWidth = 572;        // content area at display size 256
    static constexpr int DesignHeight = 498;

    WindowOverlay();
    ~WindowOverlay() override;

    // ---- Workspace fields; index [side] is 0 for blue, 1 for red ----
    // The freehand lines (BRLines, BRCount) and the alignment pairs (PointBRx, PointBRy).
    interaction::LineStore Lines;
    interaction::AlignmentPoints Points;
    // The mouse rules of the three modes, with their pointer state (CursorIsNormal,
    // CursorNearPoint, DrawX, DrawY, GhostCursorPreviousX, GhostCursorPreviousY).
    interaction::CanvasTools Tools{Points, Lines};
    int W256width = 0, W256height = 0, W256rcanvas = 0;
    int CanvasSize = 0;
    std::array<framework::Color, 4> BRcolors{};
    bool NotSmoothLines = false;
    // Images loaded per side; both sides have the same number of slots, entries at or beyond
    // BRpcount[side] are stale.
    std::array<std::vector<render::KeptImage>, 2> BRpictures;
    std::array<int, 2> BRpcount{0, 0};
    std::array<double, 12> EFvalue{};
    bool OKtoActOnEFchanges = true;
    std::array<framework::Picture, 2> CVbackground;
    int PenSize = 0;

    // ---- Controls ----
    QTabWidget* TP = nullptr;
    std::array<framework::Timer, 12> EFtimer;
    std::array<framework::Canvas*, 2> CVbr{};
    std::array<QComboBox*, 2> POPbr{};
    std::array<QLabel*, 16> ST{};
    std::array<QLineEdit*, 12> EF{};
    QPushButton* PBcalc = nullptr;
    std::array<QPushButton*, 2> UndoBr{};
    std::array<QPushButton*, 2> ClearLinesBR{};
    QCheckBox* CBreversed = nullptr;

    framework::MenuBar& menus() { return *menuBar_; }
    // The content area (the window below its menu bar).
    QWidget* content() const { return content_; }
    int contentWidth() const;
    int contentHeight() const;
    // The ghost pointer picture of the navigate mode.
    framework::Picture whitecursorpng;

    // ---- Layout and display sizes ----
    void ResizeWindow(int size);
    void UpdateSizeMenu();
    // The Image menu's mode items: the current mode checked.
    void UpdateModeMenu();
    void AutoSizeToMaximumFit();
    // Whether the window at a display size fits the screen, across and down.
    bool sizeFitsScreen(int size) const;
    // A size picked from the Size menu; one whose window does not fit the screen is said so.
    void chooseDisplaySize(int size);

    // ---- Parameter panel ----
    void ResetParameters();
    void TP_Change();
    void EF_Open(int index);
    void EF_TextChange(int index);
    void EFtimer_Action(int index);
    void POPbr_Change(int side);
    void PBcalc_Action();

    // ---- Transform and fitting ----
    void ShiftPoint(double& x, double& y, int side, bool apply) const;
    // The current transform, as painting, the tools, the figures and the export map points through it.
    geometry::SharedMapping transform() const;
    void FindAlignment();

    // ---- Images and rendering ----
    void CVbr_Open(int side);
    void CVbr_DropObject(int side, const std::vector<framework::DropItem>& items);
    void CVbr_Paint(int side, framework::Graphics& g);
    // The canvas painted from scratch, nothing kept: what CVbr_Paint must always equal (tests and
    // benchmarks compare the two).
    void PaintCanvasDirectly(int side, framework::Graphics& g) const;
    // Off, the canvases are painted from scratch each time and backgrounds composed whole, as
    // before pictures were kept: for benchmarks to measure beside.
    bool keepCanvasPictures = true;
    // Device pixels per canvas pixel on this window's screen: 1, or 2 and more on a dense one.
    double canvasRatio() const;
    void ClearImages(int side);
    framework::Picture RotatePic(const framework::Picture& picture, int code);
    void RotateMirrorMenu(int side, int code);
    void DrawBackground(int side);
    void DrawLinesBR(framework::Graphics& g, int c, bool apply);
    void DrawOneBR(framework::Graphics& g, int c, bool apply, int n);
    // The window's own painting: the two-pixel frames around the canvases.
    void Event_Paint(framework::Graphics& g);

    // ---- Canvas mouse events; X, Y in whole pixels relative to the canvas of `side` ----
    bool CVbr_MouseDown(int side, int X, int Y);
    void CVbr_MouseDrag(int side, int X, int Y);
    void CVbr_MouseUp(int side, int X, int Y);
    void CVbr_MouseMove(int side, int X, int Y);
    void CVbr_MouseExit(int side);

    // ---- File commands ----
    void _FileNewEraseAll_Action();
    void _FileSaveAsImage_Action();
    void _FileOpenImage_Action(int side);
    void _FileOpenAlignment_Action();
    void _FileImportPoints_Action();
    void _FileExportPoints_Action();
    void _FileExportAlignedImage_Action();
    // Exports the aligned image on a thread of its own with a progress bar; `wait` returns only
    // when it is done (tests). The outcome is kept in lastExport().
    void exportAlignedImage(const QString& path, bool reverse, fullres::Interpolation interpolation, bool wait = false);
    const fullres::ExportResult& lastExport() const { return lastExport_; }
    void cancelExport() { exportJob_.cancel(); }

    // ---- The alignment as a document ----
    // The workspace as an alignment file records it, and the workspace made to show one (its
    // images already loaded, in the order of its records).
    document::Alignment currentAlignment() const override;
    void applyAlignment(const document::Alignment& alignment,
                        std::array<std::vector<render::KeptImage>, 2> images);
    // Loads image files onto a side exactly as a drop does.
    void openImageFiles(int side, const QStringList& paths);
    void importPoints(const QString& path);
    void exportPoints(const QString& path, bool gcpLayout);
    // The file, its unsaved changes, opening and saving it, and its recovery file.
    document::AlignmentSession& session() { return session_; }
    // Called after every change of pairs, lines, parameters or images.
    void noteChange();

    // Starts keeping a recovery file in `store`'s folder (offering back one an ended session
    // left there); one that cannot be kept is told of.
    void startRecovery(std::unique_ptr<document::RecoveryStore> store);

    // ---- Pairs: their figures, the pairs table, undo and redo ----
    // The figures of the current pairs under the current transform.
    analysis::FitReport fitReport() const;
    void showPairsWindow();
    tools::PairsWindow* pairsWindow() const { return pairsWindow_; }
    // A pair taken into the fit or left out of it; a pair removed (from the table).
    void setPairUsed(int pair, bool used);
    void deletePair(int pair);
    // Rings a pair on both canvases (-1: none).
    void selectPair(int pair);
    int selectedPair() const { return editing_.selected(); }
    void undoPairChange();
    void redoPairChange();
    interaction::PairHistory& pairHistory() { return editing_.history(); }
    // Ends an undoable step: the pairs or the fitted parameters changed since the last one.
    void commitPairStep();

    // ---- What the canvases show beyond their plain painting: overlay, difference, residual arrows ----
    void setOverlay(bool on);
    void setDifference(bool on);
    void setResidualArrows(bool on);
    void showViewWindow();
    tools::ViewWindow* viewWindow() const { return viewWindow_; }
    // While held over a canvas, the key of the blink: each canvas shows the other image, mapped.
    static constexpr Qt::Key BlinkKey = Qt::Key_Space;
    void setBlink(bool on);
    bool blinking() const { return views_.blink(); }

    // ---- Points and lines ----
    void ClearAlignmentPoints();
    void ClearLines(int side);
    void UndoBr_Action(int side);
    void ClearLinesBR_Action(int side);
    void ChangePenSize(int size);
    // "Smooth Lines": inverts its check and the smoothing of every line.
    void ToggleSmoothLines();

    // ---- Full-resolution pixels: the magnifier and the partner's snap ----
    void showMagnifier();
    tools::MagnifierWindow* magnifier() const { return magnifier_; }
    // The original pixels of the image a side shows, opened on first use and read whole on a
    // thread of their own; null when the side has no image or its file cannot be read.
    std::shared_ptr<fullres::OriginalPixels> originalPixels(int side);
    // Waits until both sides' original pixels are read (tests, benchmarks).
    void waitForOriginalPixels();
    // Moves a pair's point to (x, y) image pixels of its side, as the magnifier does; `final`
    // ends an undoable step (and, with Auto Fit, fits).
    void movePointToPixel(int side, int pair, double x, double y, bool final);
    // Refines a pair's point by correlation of the original pixels, as a release of the point of
    // `side` does with Tools › Snap Partner on: the point the user clicked to make the pair stays,
    // the other moves. True when it moved.
    // `throughOthers`: through the affine fit of the other used pairs, from where it puts the point.
    bool snapPartner(int side, int pair, bool throughOthers = false);
    // Snaps again, through the fit of the others, the pairs last snapped through a transform
    // fitted to too few pairs and those not matched (but `except`). True when a point moved.
    bool snapAgainThroughTheFit(int except);
    // What the magnifier shows: the selected pair, else the pointer on a canvas (fractions).
    void updateMagnifier();

    // The notice that Save As Image shows, for tests.
    framework::TransientNotice* notice() const { return notice_; }
    // Quit: asks about unsaved work, then ends the program with exit code 0.
    void quit();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void AddMenuHandlers();
    void Event_Open();
    void Event_Close();
    void Layout();
    void setContentSize(int width, int height);
    void showPage(int page);
    // The undo and clear buttons of a side apply exactly while it has lines.
    void UpdateLineButtons(int side);
    // Repaints the whole window, the canvases' contents included, with background erase.
    void RefreshWindow();
    interaction::Context canvasContext() const;
    // What the canvas of `side` shows, as painting needs it.
    render::CanvasScene sceneOf(int side) const;
    // How lines in colour `c` are drawn now.
    render::LineStyle lineStyle(int c) const;
    // Shows what a canvas event changed; `side` is the canvas that got the event.
    void showOutcome(int side, const interaction::Outcome& outcome);
    void restoreGhostBlock(framework::Graphics& g, const interaction::GhostBlock& block);
    // Whether the canvases show more than their plain painting (overlay, difference, residual arrows).
    bool canvasExtrasShown() const;
    double overlayOpacity() const;    // 0 to 1
    double arrowMagnification() const;

    struct Placement {
        QWidget* control;
        QRect design;  // window coordinates at display size 256
        int page;      // tab of TP the control sits on; -1 for the window itself
        bool anchoredBottom;
    };
    std::vector<Placement> placements_;
    std::array<QWidget*, 3> pages_{};
    // What each canvas keeps between paints (its scaled image, base, outline and line picture).
    std::array<render::CanvasCompositor, 2> compositors_;
    framework::PaintedPanel* content_ = nullptr;
    std::unique_ptr<framework::MenuBar> menuBar_;

    // A parameter field shows a refused value (pink, its tooltip saying so), or not.
    void showFieldRefused(int index, bool refused);
    // Tooltips that say how to fill an empty canvas.
    void updateCanvasTips();
    // Checks the models' revisions after a canvas event: pairs or lines that changed are noted.
    void noteModelChanges();
    QString chooseFile(const QString& caption, const QString& filters, bool saving, QString* filter = nullptr,
                       const QString& suggestedName = {});
    // A name typed without a suffix gets `suffix`; when a file of that name exists, the user is
    // asked whether to replace it (the save dialog asked only about the name as typed). False:
    // not to be written.
    bool completeSaveName(QString& path, const QString& suffix);
    // Loads the images an alignment names; false when the user cancelled.
    bool loadAlignmentImages(const document::Alignment& alignment, const QString& alignmentFile,
                             document::Alignment& kept, std::array<std::vector<render::KeptImage>, 2>& images);
    // What the alignment session asks of the window.
    std::optional<document::Alignment> showAlignment(const document::Alignment& alignment, const QString& file) override;
    Work work() const override;
    void sessionChanged() override;
    QString chooseSaveName(const QString& suggested) override;
    bool confirmReplace(const QString& path) override;
    SaveAnswer askToSaveChanges(const QString& name) override;
    RestoreAnswer askToRestore(const QDateTime& written, const QString& contents) override;
    void tell(const QString& message) override;

    interaction::PairSnapshot pairSnapshot() const;
    // Writes a parameter vector into EFvalue and the fields (their timers not started) and
    // redraws both canvases through it.
    void showParameters(const geometry::ParameterVector& parameters);
    // The image each side shows (null where a side has none), and its frame (invalid where none).
    const render::KeptImage* shownImage(int side) const;
    std::array<geometry::ImageFrame, 2> shownFrames() const;
    // How each shown image's file is oriented to show it (camera, then the Image menu's turns).
    document::StoredOrientations storedOrientations() const;
    void restorePairs(const interaction::PairSnapshot& snapshot);
    // After the pairs or the parameters changed: the fit again (Auto Fit) or the canvases.
    void afterPairEdit();
    void refreshPairsWindow();
    // Starts the pair history afresh (New, an alignment opened).
    void resetPairHistory();

    void refreshCanvases();
    void refreshCanvasExtras();
    render::CanvasViews views_;
    bool eventFilter(QObject* watched, QEvent* event) override;

    tools::MagnifierWindow* magnifier_ = nullptr;
    fullres::ShownOriginals originals_{render::OpenOriginalPixels};
    framework::Timer originalsTimer_;  // looks for pixels read, to show them
    struct Hovered {
        int side = -1;     // none
        double x = 0, y = 0;  // canvas fractions
    } hovered_;  // the pointer on a canvas, last seen

    fullres::ExportJob exportJob_;
    fullres::ExportResult lastExport_;
    tools::ViewWindow* viewWindow_ = nullptr;
    int hoveredCanvas_ = -1;                 // the canvas under the pointer, for the blink key
    interaction::PairEditing editing_;  // undo steps and the selected pair
    tools::PairsWindow* pairsWindow_ = nullptr;
    mutable std::vector<render::PairMarks> pairMarks_;  // rebuilt for each paint
    render::LinesKey linesKey(int side) const;
    // Brings both line pictures up to date, the two drawn anew at once on two threads.
    void updateLineLayers();
    document::AlignmentSession session_{*this};  // the file, unsaved changes, the recovery file
    framework::TransientNotice* notice_ = nullptr;
};
