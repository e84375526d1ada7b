#pragma once
#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/FitAnalysis.h"
#include "document/Alignment.h"
#include "document/SessionHost.h"
#include "framework/Canvas.h"
#include "framework/Color.h"
#include "framework/MenuBar.h"
#include "framework/Picture.h"
#include "framework/Timer.h"
#include "fullres/AlignedExport.h"
#include "geometry/Mapping.h"
#include "interaction/AlignmentPoints.h"
#include "interaction/CanvasTools.h"
#include "interaction/LineStore.h"
#include "render/CanvasViews.h"
#include "render/KeptImage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
struct WindowComponents;
namespace document { class RecoveryStore; }
namespace framework { class PaintedPanel; class TransientNotice; }
namespace fullres { class OriginalPixels; }

// The main window: the workspace's fields (images, pairs, lines, parameters, display size), its
// controls and the handlers of its commands, adapting Qt's events to the models. What it keeps
// beyond those, it keeps in components (WindowComponents.h) and calls them.
class WindowOverlay : public QMainWindow, private document::SessionHost {
    Q_OBJECT
public:
    static constexpr int MaxSegmentIndex = interaction::LineStore::MaxSegmentIndex;
    static constexpr int DesignWidth = 572;  // content area at display size 256
    static constexpr int DesignHeight = 498;
    static constexpr Qt::Key BlinkKey = Qt::Key_Space;  // held over a canvas: the other image

    WindowOverlay();
    ~WindowOverlay() override;

    // ---- Workspace fields; index [side] is 0 for blue, 1 for red ----
    interaction::LineStore Lines;        // BRLines, BRCount
    interaction::AlignmentPoints Points;  // PointBRx, PointBRy
    // The three modes' mouse rules and pointer state (CursorIsNormal, CursorNearPoint, DrawX, ...).
    interaction::CanvasTools Tools{Points, Lines};
    int W256width = 0, W256height = 0, W256rcanvas = 0;
    int CanvasSize = 0;
    std::array<framework::Color, 4> BRcolors{};
    bool NotSmoothLines = false;
    // Images per side; both sides have as many slots, those at or beyond BRpcount[side] stale.
    std::array<std::vector<render::KeptImage>, 2> BRpictures;
    std::array<int, 2> BRpcount{0, 0};
    std::array<double, 12> EFvalue{};
    bool OKtoActOnEFchanges = true;
    std::array<framework::Picture, 2> CVbackground;
    int PenSize = 0;
    framework::Picture whitecursorpng;  // the ghost pointer of the navigate mode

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
    QWidget* content() const;  // the window below its menu bar
    int contentWidth() const;
    int contentHeight() const;

    // ---- Handlers: layout, parameters, fitting, images, painting, the mouse, files, lines ----
    void ResizeWindow(int size);
    void UpdateSizeMenu();
    void UpdateModeMenu();
    void AutoSizeToMaximumFit();
    void ResetParameters();
    void TP_Change();
    void EF_Open(int index);
    void EF_TextChange(int index);
    void EFtimer_Action(int index);
    void POPbr_Change(int side);
    void PBcalc_Action();
    void ShiftPoint(double& x, double& y, int side, bool apply) const;
    void FindAlignment();
    void CVbr_Open(int side);
    void CVbr_DropObject(int side, const std::vector<framework::DropItem>& items);
    void CVbr_Paint(int side, framework::Graphics& g);
    void ClearImages(int side);
    framework::Picture RotatePic(const framework::Picture& picture, int code);
    void RotateMirrorMenu(int side, int code);
    void DrawBackground(int side);
    void DrawLinesBR(framework::Graphics& g, int c, bool apply);
    void DrawOneBR(framework::Graphics& g, int c, bool apply, int n);
    void Event_Paint(framework::Graphics& g);  // the frames around the canvases
    bool CVbr_MouseDown(int side, int X, int Y);  // X, Y: whole pixels on the canvas of `side`
    void CVbr_MouseDrag(int side, int X, int Y);
    void CVbr_MouseUp(int side, int X, int Y);
    void CVbr_MouseMove(int side, int X, int Y);
    void CVbr_MouseExit(int side);
    void _FileNewEraseAll_Action();
    void _FileSaveAsImage_Action();
    void _FileOpenImage_Action(int side);
    void _FileOpenAlignment_Action();
    void _FileImportPoints_Action();
    void _FileExportPoints_Action();
    void _FileExportAlignedImage_Action();
    void ClearAlignmentPoints();
    void ClearLines(int side);
    void UndoBr_Action(int side);
    void ClearLinesBR_Action(int side);
    void ChangePenSize(int size);
    void ToggleSmoothLines();

    // ---- Beyond those: what the commands, menus and tool windows call ----
    geometry::SharedMapping transform() const;  // what all but ShiftPoint map points through
    double canvasRatio() const;  // device pixels per canvas pixel on this window's screen
    // The canvas painted from scratch, nothing kept: what CVbr_Paint must always equal.
    void PaintCanvasDirectly(int side, framework::Graphics& g) const;
    bool keepCanvasPictures = true;  // off: painted and composed anew each time (benchmarks)
    void chooseDisplaySize(int size);  // one whose window does not fit the screen is said so
    // The aligned image exported on a thread with a progress bar (`wait`: returns when done).
    void exportAlignedImage(const QString& path, bool reverse, fullres::Interpolation interpolation,
                            bool wait = false);
    document::Alignment currentAlignment() const override;  // as an alignment file records it
    void openImageFiles(int side, const QStringList& paths);  // exactly as a drop
    void importPoints(const QString& path);
    void exportPoints(const QString& path, bool gcpLayout);
    void noteChange();                      // after any change of pairs, lines, parameters, images
    // A recovery file kept in `store`'s folder; one an ended session left there is offered back.
    void startRecovery(std::unique_ptr<document::RecoveryStore> store);
    // The pairs' figures under the current transform (with every model's leave-one-out RMS).
    analysis::FitReport fitReport(bool compareModels = false) const;
    void showPairsWindow();
    void setPairUsed(int pair, bool used);
    void deletePair(int pair);
    void selectPair(int pair);  // ringed on both canvases (-1: none)
    void setView(render::CanvasViews::View view, bool on);  // overlay, difference, arrows, blink
    void showViewWindow();
    void showMagnifier();
    // A shown image's original pixels, read on a thread of their own; null: none or unreadable.
    std::shared_ptr<fullres::OriginalPixels> originalPixels(int side);
    void waitForOriginalPixels();
    // A pair's point moved to image pixels (x, y) of its side; `final` ends a step and fits.
    void movePointToPixel(int side, int pair, double x, double y, bool final);
    void updateMagnifier();
    void watchOriginalPixels();  // what waits for them (lenses, partners to snap) served once read
    // Tools › Suggest Pairs: worked out aside; accepted ones become pairs (one undo step each time).
    void suggestPairs();
    void acceptSuggestions(std::vector<int> rows);
    void rejectSuggestions(std::vector<int> rows);  // taken off the list
    // Tools › Transform Model: none is the twelve parameters; another model is fitted at once.
    void chooseModel(std::optional<geometry::ModelKind> kind);
    WindowComponents& components();  // the session, pair editing, pictures, pixels, tool windows
    framework::TransientNotice* notice() const { return notice_; }
    void quit();  // asks about unsaved work, then ends the program with exit code 0

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void AddMenuHandlers();
    void Event_Open();
    void Event_Close();
    void Layout();
    void setContentSize(int width, int height);
    void showPage(int page);
    void UpdateLineButtons(int side);  // undo and clear apply exactly while a side has lines
    void RefreshWindow();
    interaction::Context canvasContext() const;
    render::CanvasScene sceneOf(int side) const;
    void showOutcome(int side, const interaction::Outcome& outcome);  // what a canvas event changed
    void restoreGhostBlock(framework::Graphics& g, const interaction::GhostBlock& block);
    void updateCanvasTips();
    void noteModelChanges();  // pairs or lines changed since last seen are noted
    // What the alignment session asks of the window; an alignment shown with its images loaded.
    std::optional<document::Alignment> showAlignment(const document::Alignment& alignment,
                                                     const QString& file) override;
    Work work() const override;
    void sessionChanged() override;
    QString chooseSaveName(const QString& suggested) override;
    bool confirmReplace(const QString& path) override;
    SaveAnswer askToSaveChanges(const QString& name) override;
    RestoreAnswer askToRestore(const QDateTime& written, const QString& contents) override;
    void tell(const QString& message) override;
    void connectPairEditing();  // its steps taken from the pairs and parameters, shown back in them
    void afterPairEdit();     // the fit again (Auto Fit) or the canvases, the table, a step
    void refreshPairsWindow();
    analysis::OwnedAnalysisInput figureInput() const;  // the pairs and transform as the figures take them
    void showPairsReport(const analysis::FitReport& report);
    void addModelHandlers();
    void showSuggestions(const QString& said = {}, const QString& note = {});  // the list, its status, the markers
    void askSplineSmoothing();  // the spline's smoothing factor, asked for
    void showModelChoice();  // the menu's radio item and the fields, greyed while a model maps
    void fitChosenModel(bool fitted = false);  // fitted to the pairs in use (if not), said, redrawn
    // EFvalue and the fields (timers not started) set to a vector, the canvases redrawn by it.
    void showParameters(const geometry::ParameterVector& parameters);
    void transformShown();  // both canvases redrawn through a new transform, the change noted
    std::unique_ptr<WindowComponents> components_;
    framework::PaintedPanel* content_ = nullptr;
    std::unique_ptr<framework::MenuBar> menuBar_;
    framework::TransientNotice* notice_ = nullptr;
};
