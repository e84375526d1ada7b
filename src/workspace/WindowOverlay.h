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
#include "render/ScaledImageCache.h"

namespace geometry {
struct TransformTerms;
}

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
    static constexpr int MaxSegmentIndex = 10000;  // a side holds segments 0 .. 10000
    static constexpr int DesignWidth = 572;        // content area at display size 256
    static constexpr int DesignHeight = 498;

    WindowOverlay();
    ~WindowOverlay() override;

    // ---- Workspace fields; index [side] is 0 for blue, 1 for red ----
    // Segment k of a side: start x, y, end x, y (canvas fractions), and 1.0 when it begins a
    // stroke.
    std::array<std::vector<std::array<double, 5>>, 2> BRLines;
    std::array<int, 2> BRCount{0, 0};  // last used segment; -1 = none
    double DrawX = 0.0, DrawY = 0.0;
    int W256width = 0, W256height = 0, W256rcanvas = 0;
    int CanvasSize = 0;
    std::array<framework::Color, 4> BRcolors{};
    bool NotSmoothLines = false;
    // Images loaded per side; both sides have the same number of slots, entries at or beyond
    // BRpcount[side] are stale.
    std::array<std::vector<framework::Picture>, 2> BRpictures;
    std::array<int, 2> BRpcount{0, 0};
    std::array<double, 12> EFvalue{};
    bool OKtoActOnEFchanges = true;
    // Alignment pairs: point k of side 0 and point k of side 1 form pair k.
    std::array<std::vector<double>, 2> PointBRx, PointBRy;
    bool CursorIsNormal = true;
    int CursorNearPoint = 0;
    int PointsCircleSize = 10;
    std::array<framework::Picture, 2> CVbackground;
    double GhostCursorPreviousX = 0.0, GhostCursorPreviousY = 0.0;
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
    // Segment n of side c % 2 in colour c, mapped into the other side when `mapping` is given.
    void DrawSegment(framework::Graphics& g, int c, const geometry::TransformTerms* mapping, int n);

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
