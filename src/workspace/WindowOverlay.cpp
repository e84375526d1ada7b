/*
 * Builds the main window, its controls and its starting state, and lets it close only when the
 * session agrees. The constructor makes the components (with the window itself as the session's
 * host) and the menu bar. It then sets the painted content panel to the design size and runs
 * CreateControls, AddMenuHandlers and Event_Open in that order. CreateControls records a design
 * rectangle for each control in the placements that Layout reads. Event_Open measures the 256
 * baseline from that layout before AutoSizeToMaximumFit resizes the window, because ResizeWindow
 * and SizeFitsScreen build on the baseline. An application-wide event filter is installed last.
 */
#include "workspace/WindowOverlay.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "framework/PaintedPanel.h"
#include "framework/TransientNotice.h"
#include "render/GhostCursor.h"
#include "workspace/MenuBar1.h"
#include "workspace/ParameterFieldLook.h"
#include "tools/PairsWindow.h"
#include "workspace/WindowComponents.h"

namespace {

QFont SmallSystemFont() {
    QFont font = QApplication::font();
    // Qt reports −1 for a font sized in pixels, and this code keeps any size of 2 or less
    // unchanged; a 13-point font becomes 11.
    font.setPointSizeF(font.pointSizeF() > 2 ? font.pointSizeF() - 2 : font.pointSizeF());
    return font;
}

}  // namespace

// The window itself is the session's host, so the components cannot outlive it.
WindowOverlay::WindowOverlay()
    : components_(std::make_unique<WindowComponents>(static_cast<document::SessionHost&>(*this))),
      menuBar_(std::make_unique<framework::MenuBar>(MenuBar1Items())) {
    connectPairEditing();
    // The pairs table's slow figures, shown when they come if the pairs are still those asked of.
    components_->figures.setDone([this](std::uint64_t ticket, const analysis::FitReport& report) {
        QMetaObject::invokeMethod(this, [this, ticket, report] {
            const WindowComponents& c = *components_;
            if (ticket == c.figures.lastAsked() && c.pairsWindow && c.pairsWindow->isVisible()) showPairsReport(report);
        });
    });
    // Event_Open later sets the first four colours to blue, red and two greys.
    BRcolors.fill(framework::Black);

    setMenuBar(menuBar_->widget());
    content_ = new framework::PaintedPanel(this);
    content_->onPaint = [this](framework::Graphics& g) { Event_Paint(g); };
    setCentralWidget(content_);
    notice_ = new framework::TransientNotice(content_);
    // Layout returns early here because the tab panel does not exist yet.
    setContentSize(DesignWidth, DesignHeight);

    CreateControls();
    AddMenuHandlers();
    Event_Open();
    updateCanvasTips();
    // This runs after Event_Open's defaults, so the session and the undo history start from that
    // state.
    components_->session.markSaved(QString());
    components_->editing.startAfresh();
    qApp->installEventFilter(this);  // the blink key, whichever control has the focus
}

WindowOverlay::~WindowOverlay() {
    // An export under way is stopped before the window it reports to goes.
    components_->exportJob.cancel();
    components_->exportJob.collect();
}

void WindowOverlay::CreateControls() {
    const QFont small = SmallSystemFont();
    // Every control is registered here so that Layout can place it again at each display size.
    auto place = [this](QWidget* control, QRect design, int page, bool bottom) {
        components_->placements.push_back(WindowComponents::Placement{control, design, page, bottom});
    };
    // Page −1 means the content panel itself; pages 0–2 are the panels over the tab area.
    auto parentOf = [this](int page) { return page < 0 ? content_ : components_->pages[page]; };
    auto label = [&](int index, const QString& text, QRect design, int page,
                     Qt::Alignment alignment) {
        // Labels are always anchored to the bottom, and vertical centring is added to the given
        // alignment.
        ST[index] = new QLabel(text, parentOf(page));
        ST[index]->setFont(small);
        ST[index]->setAlignment(alignment | Qt::AlignVCenter);
        place(ST[index], design, page, true);
    };

    // The tabs themselves hold empty widgets; the real page controls live on the separate panels
    // made just below.
    TP = new QTabWidget(content_);
    for (const char* tab : {"Define Alignment", "Draw Lines", "Navigate"})
        TP->addTab(new QWidget, tab);
    place(TP, QRect(22, 331, 529, 147), -1, true);
    // Each page's controls sit in a plain panel over the tab panel's page area, so that their
    // window coordinates are exactly the designed ones whatever the style's frame.
    for (auto& page : components_->pages) page = new QWidget(content_);
    // The matching page panel is shown before TP_Change runs.
    connect(TP, &QTabWidget::currentChanged, this, [this](int index) {
        showPage(index);
        TP_Change();
    });

    for (int i = 0; i < 12; ++i) {
        EFtimer[i].setPeriod(2000);
        EFtimer[i].onAction = [this, i] { EFtimer_Action(i); };
    }

    for (int side = 0; side < 2; ++side) {
        CVbr[side] = new framework::Canvas(side, content_);
        CVbr[side]->onPaint = [this, side](framework::Graphics& g) { CVbr_Paint(side, g); };
        CVbr[side]->setPaintCoversCanvas(true);  // the paint starts with the whole background
        CVbr[side]->onDrop = [this, side](const std::vector<framework::DropItem>& items) {
            CVbr_DropObject(side, items);
        };
        CVbr[side]->onMouseDown = [this, side](int x, int y) { return CVbr_MouseDown(side, x, y); };
        CVbr[side]->onMouseDrag = [this, side](int x, int y) { CVbr_MouseDrag(side, x, y); };
        CVbr[side]->onMouseUp = [this, side](int x, int y) { CVbr_MouseUp(side, x, y); };
        CVbr[side]->onMouseMove = [this, side](int x, int y) { CVbr_MouseMove(side, x, y); };
        CVbr[side]->onMouseExit = [this, side] { CVbr_MouseExit(side); };
        // The canvases are not anchored to the bottom, and Layout overrides this 256 rectangle
        // with one at the current display size.
        place(CVbr[side], QRect(side == 0 ? 22 : 295, 16, 256, 256), -1, false);
    }

    auto pushButton = [&](const QString& caption, QRect design, int page) {
        auto* button = new QPushButton(caption, parentOf(page));
        place(button, design, page, true);
        return button;
    };
    UndoBr[1] = pushButton("Undo Last Red Line", QRect(353, 361, 180, 20), 1);
    connect(UndoBr[1], &QPushButton::clicked, this, [this] { UndoBr_Action(1); });

    for (int side = 0; side < 2; ++side) {
        POPbr[side] = new QComboBox(content_);
        place(POPbr[side], QRect(side == 0 ? 22 : 295, 289, 256, 20), -1, true);
        // activated fires only for a choice made by the user, so changing the index in code does
        // not run POPbr_Change.
        connect(POPbr[side], &QComboBox::activated, this, [this, side](int) { POPbr_Change(side); });
    }

    struct ParameterField {
        const char* caption;
        QRect labelRect, fieldRect;
    };
    // Index i ties together caption label ST[i], field EF[i] and timer EFtimer[i]; labels 12–15
    // come after the twelve fields.
    static const ParameterField fields[12] = {
        {"Offset V", {31, 430, 70, 18}, {113, 429, 80, 18}},
        {"Offset H", {31, 450, 70, 18}, {113, 449, 80, 18}},
        {"B Rotate", {205, 371, 70, 18}, {287, 369, 80, 18}},
        {"B Scale H", {205, 391, 70, 18}, {287, 389, 80, 18}},
        {"B Scale V", {205, 411, 70, 18}, {287, 409, 80, 18}},
        {"R Rotate", {379, 371, 70, 18}, {461, 370, 80, 18}},
        {"R Scale H", {379, 391, 70, 18}, {461, 390, 80, 18}},
        {"R Scale V", {379, 411, 70, 18}, {461, 410, 80, 18}},
        {"B Skew H", {205, 431, 70, 18}, {287, 430, 80, 18}},
        {"R Skew H", {379, 431, 70, 18}, {461, 430, 80, 18}},
        {"B Skew V", {205, 451, 70, 18}, {287, 450, 80, 18}},
        {"R Skew V", {379, 451, 70, 18}, {461, 450, 80, 18}},
    };
    for (int i = 0; i < 12; ++i) {
        label(i, fields[i].caption, fields[i].labelRect, 0, Qt::AlignRight);
        EF[i] = new QLineEdit(components_->pages[0]);
        EF[i]->setFont(small);
        EF[i]->setStyleSheet(FieldStyle(false));
        place(EF[i], fields[i].fieldRect, 0, true);
        // textChanged also fires when the text is set in code, not only when the user types.
        connect(EF[i], &QLineEdit::textChanged, this, [this, i] { EF_TextChange(i); });
        // Return takes the value at once; the two-second wait is for typing.
        connect(EF[i], &QLineEdit::returnPressed, this, [this, i] { EFtimer_Action(i); });
        EF[i]->setToolTip(FieldTip(i));
        // The label is created just above, so it exists before it is given its buddy.
        ST[i]->setBuddy(EF[i]);  // screen readers name the field by its caption
    }

    PBcalc = pushButton("Find Best Fit", QRect(42, 369, 151, 20), 0);
    connect(PBcalc, &QPushButton::clicked, this, [this] { PBcalc_Action(); });
    // Label 12 starts empty on the first page.
    label(12, "", QRect(31, 399, 162, 18), 0, Qt::AlignLeft);

    UndoBr[0] = pushButton("Undo Last Blue Line", QRect(38, 361, 180, 20), 1);
    ClearLinesBR[0] = pushButton("Clear Blue Lines", QRect(38, 393, 180, 20), 1);
    ClearLinesBR[1] = pushButton("Clear Red Lines", QRect(353, 393, 180, 20), 1);
    connect(UndoBr[0], &QPushButton::clicked, this, [this] { UndoBr_Action(0); });
    for (int side = 0; side < 2; ++side) {
        connect(ClearLinesBR[side], &QPushButton::clicked, this, [this, side] { ClearLinesBR_Action(side); });
        // Both line buttons start disabled.
        UndoBr[side]->setEnabled(false);
        ClearLinesBR[side]->setEnabled(false);
    }

    label(13, "Move mouse over either image.\nThe white ghost mouse will follow the movement\n"
              "in the translated coordinates of the other image.",
          QRect(42, 384, 494, 45), 2, Qt::AlignHCenter);
    // Label 14 starts empty on the Navigate page.
    label(14, "", QRect(39, 441, 494, 18), 2, Qt::AlignRight);
    label(15, "Use this to draw blue lines from the red window and red lines from the blue window. "
              "Lines are always anchored in their respective color image and may move in the "
              "other.",
          QRect(167, 426, 366, 41), 1, Qt::AlignHCenter);
    ST[15]->setWordWrap(true);

    CBreversed = new QCheckBox("Draw Reversed", components_->pages[1]);
    place(CBreversed, QRect(38, 426, 124, 20), 1, true);

    // The controls' open events.
    for (int side = 0; side < 2; ++side) CVbr_Open(side);
    for (int i = 0; i < 12; ++i) EF_Open(i);

    // Only the current page's panel starts visible, and Layout now places everything, since the
    // tab panel exists.
    showPage(TP->currentIndex());
    Layout();
}

void WindowOverlay::Event_Open() {
    // These baseline measurements, taken at size 256, are what Layout, ResizeWindow and
    // SizeFitsScreen scale from.
    W256width = contentWidth();
    W256height = contentHeight();
    W256rcanvas = CVbr[1]->x();
    CVbackground[0] = framework::Picture(256, 256, canvasRatio());
    CVbackground[1] = framework::Picture(256, 256, canvasRatio());
    Lines.BRCount = {-1, -1};
    BRcolors[0] = framework::Color{0, 0, 255};
    BRcolors[1] = framework::Color{255, 0, 0};
    BRcolors[2] = framework::Color{153, 153, 153};
    BRcolors[3] = framework::Color{153, 153, 153};
    // This matches the baseline just measured; AutoSizeToMaximumFit below may enlarge it.
    CanvasSize = 256;
    PenSize = 2;
    UpdateSizeMenu();
    ResetParameters();
    NotSmoothLines = false;
    menuBar_->setChecked("SizeSmoothLines", true);
    menuBar_->setChecked("ImageAutoFit", true);
    // On/off items show their box from the start, unchecked.
    for (const char* item : {"ToolsPreciseFit", "ToolsSnapPartner", "ToolsShowResiduals", "ToolsOverlay", "ToolsDifference"})
        menuBar_->setChecked(item, false);
    showModelChoice();
    UpdateModeMenu();
    // The Find Best Fit button starts hidden.
    PBcalc->hide();
    // The ghost cursor is drawn at the canvas's device pixel ratio.
    whitecursorpng = GhostCursorPicture(canvasRatio());
    whitecursorpng.setTransparent(true);
    // This comes last, because resizing uses the baseline and the backgrounds set above.
    AutoSizeToMaximumFit();
}

void WindowOverlay::Event_Close() { QApplication::exit(0); }

void WindowOverlay::closeEvent(QCloseEvent* event) {
    // If the session declines to discard unsaved changes, the close is ignored and the window
    // stays open.
    if (!components_->session.mayDiscardChanges()) {
        event->ignore();
        return;
    }
    // Recovery ends before the application quits with exit code 0.
    components_->session.endRecovery();
    event->accept();
    Event_Close();
}
