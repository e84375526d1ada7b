#pragma once
#include <QMainWindow>
#include <array>
#include <memory>
#include <vector>

#include "framework/Canvas.h"
#include "framework/Color.h"
#include "framework/MenuBar.h"
#include "framework/PaintedPanel.h"
#include "framework/Picture.h"
#include "framework/Timer.h"
#include "interaction/AlignmentPoints.h"
#include "interaction/CanvasTools.h"
#include "interaction/LineStore.h"
#include "render/CanvasPainter.h"
#include "render/KeptImage.h"
#include "render/LinePainter.h"
#include "render/ScaledImageCache.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The main window: it holds the whole workspace (images, alignment points, lines, parameters,
// display size) and every handler of the program's commands and controls.
class WindowOverlay : public QMainWindow {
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
    void AutoSizeToMaximumFit();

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
    void FindAlignment();

    // ---- Images and rendering ----
    void CVbr_Open(int side);
    void CVbr_DropObject(int side, const std::vector<framework::DropItem>& items);
    void CVbr_Paint(int side, framework::Graphics& g);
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

    // ---- Points and lines ----
    void ClearAlignmentPoints();
    void ClearLines(int side);
    void UndoBr_Action(int side);
    void ClearLinesBR_Action(int side);
    void ChangePenSize(int size);
    // "Smooth Lines": inverts its check and the smoothing of every line.
    void ToggleSmoothLines();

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

    struct Placement {
        QWidget* control;
        QRect design;  // window coordinates at display size 256
        int page;      // tab of TP the control sits on; -1 for the window itself
        bool anchoredBottom;
    };
    std::vector<Placement> placements_;
    std::array<QWidget*, 3> pages_{};
    std::array<render::ScaledImageCache, 2> scaledImages_;
    framework::PaintedPanel* content_ = nullptr;
    std::unique_ptr<framework::MenuBar> menuBar_;
};
