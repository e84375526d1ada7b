/*
 * Checks the window's state just after opening, and how menu items, parameter fields and canvas
 * mouse handlers change it. Typed text in a field EF(i) starts its timer EFtimer(i).
 * EFtimer_Action(i) or Return then parses the text into EFvalue[i]. Choosing menu items changes
 * their checked state, the current tab and which controls are visible. The canvas mouse handlers
 * are called directly, in move, press, drag and release order, as the window would call them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "gui/WindowFixture.h"

#include <QTest>

#include "document/AlignmentFile.h"
#include "framework/Canvas.h"
#include "framework/TransientNotice.h"

using WorkspaceState = WindowFixture;

// Compares every workspace field with its value at open, side by side for the blue (0) and red (1)
// canvases.
TEST_F(WorkspaceState, EveryFieldHasItsOpenValue) {
    open();
    WindowOverlay& w = *window;
    for (int side = 0; side < 2; ++side) {
        // The line count starts at −1 while the point count starts at 0.
        EXPECT_EQ(w.Lines.BRCount[side], -1);
        EXPECT_EQ(w.BRpcount[side], 0);
        EXPECT_TRUE(w.Points.PointBRx[side].empty());
        EXPECT_TRUE(w.Points.PointBRy[side].empty());
        EXPECT_TRUE(w.BRpictures[side].empty());
        ASSERT_EQ(w.Lines.BRLines[side].size(), 10001u);  // slot 10000 is the last usable one
        // ASSERT rather than EXPECT, so a nonzero value ends the test instead of reporting up to
        // 40004 failures.
        for (const auto& segment : w.Lines.BRLines[side])
            for (double value : segment) ASSERT_EQ(value, 0.0);
        EXPECT_EQ(w.CVbackground[side].width(), 256);
        EXPECT_EQ(w.CVbackground[side].height(), 256);
        EXPECT_EQ(w.POPbr[side]->count(), 0);
        EXPECT_FALSE(w.UndoBr[side]->isEnabled());
        EXPECT_FALSE(w.ClearLinesBR[side]->isEnabled());
    }
    EXPECT_EQ(w.Tools.lineTool.DrawX, 0.0);
    EXPECT_EQ(w.Tools.lineTool.DrawY, 0.0);
    EXPECT_EQ(w.W256width, 572);
    EXPECT_EQ(w.W256height, 498);
    EXPECT_EQ(w.W256rcanvas, 295);
    EXPECT_EQ(w.CanvasSize, 256);
    EXPECT_EQ(w.BRcolors[0], (framework::Color{0, 0, 255}));
    EXPECT_EQ(w.BRcolors[1], (framework::Color{255, 0, 0}));
    EXPECT_EQ(w.BRcolors[2], (framework::Color{153, 153, 153}));
    EXPECT_EQ(w.BRcolors[3], (framework::Color{153, 153, 153}));
    EXPECT_FALSE(w.NotSmoothLines);
    EXPECT_TRUE(w.OKtoActOnEFchanges);
    EXPECT_TRUE(w.Tools.pointTool.CursorIsNormal);
    EXPECT_EQ(w.Tools.pointTool.CursorNearPoint, 0);
    EXPECT_EQ(w.Tools.pointTool.PointsCircleSize, 10);
    EXPECT_EQ(w.Tools.ghost.GhostCursorPreviousX, 0.0);
    EXPECT_EQ(w.Tools.ghost.GhostCursorPreviousY, 0.0);
    EXPECT_EQ(w.PenSize, 2);

    // The scale parameters at indices 3, 4, 6 and 7 start at 100 and all others at 0. These are
    // the same twelve values the reference fit starts from, where 100 means a scale of 1.
    const std::array<double, 12> defaults{0, 0, 0, 100, 100, 0, 100, 100, 0, 0, 0, 0};
    EXPECT_EQ(w.EFvalue, defaults);
    // Each field shows its start value with one decimal.
    const char* texts[12] = {"0.0",   "0.0",   "0.0", "100.0", "100.0", "0.0",
                             "100.0", "100.0", "0.0", "0.0",   "0.0",   "0.0"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(w.EF[i]->text(), texts[i]) << i;
        EXPECT_FALSE(w.EFtimer[i].isCounting()) << i;  // the program's own writes start none
        // 2000 ms is the two-second delay after the last edit before a typed value is taken.
        EXPECT_EQ(w.EFtimer[i].period(), 2000);
    }

    // Tab 0 is current, and PBcalc is hidden because auto-fit starts checked.
    EXPECT_EQ(w.TP->currentIndex(), 0);
    EXPECT_TRUE(w.ST[12]->text().isEmpty());
    EXPECT_TRUE(w.ST[14]->text().isEmpty());
    EXPECT_FALSE(w.CBreversed->isChecked());
    EXPECT_TRUE(w.PBcalc->isHidden());
    EXPECT_TRUE(w.menus().checked("ImageAutoFit"));
    EXPECT_TRUE(w.menus().checked("SizeSmoothLines"));
    EXPECT_TRUE(w.menus().checked("Size256"));
    EXPECT_TRUE(w.menus().checked("SizePen2"));
    EXPECT_TRUE(w.whitecursorpng.transparent());
    // The program's window name stays, after the name of the (new, unsaved) alignment.
    EXPECT_EQ(w.windowTitle(), "Untitled[*] — Vuviziv");
    EXPECT_FALSE(w.isWindowModified());
}

// PBcalc is visible exactly while ImageAutoFit is unchecked; choosing the item twice restores the
// opening state.
TEST_F(WorkspaceState, AutoFitItemShowsTheButtonOnlyWhileUnchecked) {
    open();
    window->menus().choose("ImageAutoFit");
    EXPECT_FALSE(window->menus().checked("ImageAutoFit"));
    EXPECT_FALSE(window->PBcalc->isHidden());
    window->menus().choose("ImageAutoFit");
    EXPECT_TRUE(window->menus().checked("ImageAutoFit"));
    EXPECT_TRUE(window->PBcalc->isHidden());
}

// Item k selects tab k. Each tab shows its own controls: ST(13) on tab 2, CBreversed on tab 1 and
// EF(0) on tab 0. Going 2, 1, 0 makes the first choice a real switch and ends back at the opening
// tab.
TEST_F(WorkspaceState, ModeItemsSelectTheTabs) {
    open();
    const char* items[3] = {"ImageDefineAlignment", "ImageDrawLines", "ImageNavigate"};
    for (int tab : {2, 1, 0}) {
        window->menus().choose(items[tab]);
        EXPECT_EQ(window->TP->currentIndex(), tab);
        EXPECT_EQ(window->ST[13]->isVisible(), tab == 2);
        EXPECT_EQ(window->CBreversed->isVisible(), tab == 1);
        EXPECT_EQ(window->EF[0]->isVisible(), tab == 0);
        // Only the item for the current tab is checked.
        for (int item = 0; item < 3; ++item) EXPECT_EQ(window->menus().checked(items[item]), item == tab);
    }
}

// On/off items show their check box from the start, unchecked, not only once first switched on.
TEST_F(WorkspaceState, OnOffMenuItemsAreCheckableFromTheStart) {
    // ImageDefineAlignment is the only mode item checked at open; every listed item is checkable
    // but unchecked.
    open();
    for (const char* item : {"ToolsPreciseFit", "ToolsSnapPartner", "ToolsShowResiduals", "ToolsOverlay", "ToolsDifference",
                             "Size512", "Size1024", "SizePen1", "SizePen3", "ImageDrawLines", "ImageNavigate"}) {
        // ASSERT stops before a missing item is dereferenced.
        ASSERT_NE(window->menus().item(item), nullptr) << item;
        EXPECT_TRUE(window->menus().item(item)->isCheckable()) << item;
        EXPECT_FALSE(window->menus().checked(item)) << item;
    }
    EXPECT_TRUE(window->menus().checked("ImageDefineAlignment"));
}

// A typed edit starts the timer, unlike the program's own writes. The leading number is taken, so
// "12.5abc" gives 12.5 and the text stays as typed. Text with no number sets the parameter to 0.0,
// so EFvalue[3] drops from its start value of 100.
TEST_F(WorkspaceState, TypedParameterIsTakenWhenItsTimerFires) {
    open();
    window->EF[2]->setText("12.5abc");
    EXPECT_TRUE(window->EFtimer[2].isCounting());
    EXPECT_EQ(window->EFvalue[2], 0.0);  // nothing yet
    window->EFtimer_Action(2);           // as the timer would, two seconds after the last edit
    EXPECT_EQ(window->EFvalue[2], 12.5);
    EXPECT_EQ(window->EF[2]->text(), "12.5abc");  // shown as typed
    EXPECT_FALSE(window->EFtimer[2].isCounting());

    window->EF[3]->setText("letters");
    window->EFtimer_Action(3);
    EXPECT_EQ(window->EFvalue[3], 0.0);
}

// A number beyond a double's range is refused in its field, visibly, and the parameter kept; Return
// applies a field at once; each field's tooltip gives its unit.
TEST_F(WorkspaceState, ATooLargeTypedValueIsRefusedAndReturnAppliesAtOnce) {
    // Return applies the field at once and stops its timer. The tooltips state the units: degrees
    // for the rotation field, and percent of the canvas edge for the field at index 0.
    open();
    window->EF[2]->setText("7.5");
    QTest::keyClick(window->EF[2], Qt::Key_Return);
    EXPECT_EQ(window->EFvalue[2], 7.5);
    EXPECT_FALSE(window->EFtimer[2].isCounting());
    EXPECT_TRUE(window->EF[2]->toolTip().startsWith("Rotation of the blue image, in degrees"));
    EXPECT_TRUE(window->EF[0]->toolTip().contains("percent of the canvas edge"));

    // Each of these strings overflows a double. The parameter keeps 7.5, the tooltip explains why,
    // and the field gets a #ffc8c8 style. Unwritable stays empty, so the refused number never
    // reaches the alignment.
    for (const char* typed : {"1e400", "-1e400", "9e99999"}) {
        window->EF[2]->setText(typed);
        window->EFtimer_Action(2);
        EXPECT_EQ(window->EFvalue[2], 7.5) << typed;
        EXPECT_TRUE(window->EF[2]->toolTip().startsWith("Too large a number: the parameter stays 7.5.")) << typed;
        EXPECT_TRUE(window->EF[2]->styleSheet().contains("#ffc8c8")) << typed;
        EXPECT_TRUE(document::Unwritable(window->currentAlignment()).isEmpty()) << typed;
    }
    // A valid value afterwards is taken and removes the warning style.
    window->EF[2]->setText("8");
    window->EFtimer_Action(2);
    EXPECT_EQ(window->EFvalue[2], 8.0);
    EXPECT_FALSE(window->EF[2]->styleSheet().contains("#ffc8c8"));
}

// A point dragged off its canvas says, before the release, that releasing deletes its pair.
TEST_F(WorkspaceState, APointDraggedOffItsCanvasSaysReleasingDeletesItsPair) {
    // The first press and release at (60, 60) on the blue canvas creates the pair that the notice
    // later calls pair 1. The second press on the same spot must return true before the drag
    // begins.
    open();
    window->CVbr_MouseMove(0, 60, 60);
    window->CVbr_MouseDown(0, 60, 60);
    window->CVbr_MouseUp(0, 60, 60);
    window->CVbr_MouseMove(0, 60, 60);
    ASSERT_TRUE(window->CVbr_MouseDown(0, 60, 60));
    // x = 300 lies past the 256-pixel canvas at the opening size.
    window->CVbr_MouseDrag(0, 300, 60);
    EXPECT_TRUE(window->notice()->isVisible());
    EXPECT_EQ(window->notice()->text(), "Release here to delete pair 1");
    EXPECT_EQ(window->CVbr[0]->cursor().shape(), Qt::ForbiddenCursor);
    // Dragging back inside hides the notice again, so releasing there does not delete the pair.
    window->CVbr_MouseDrag(0, 100, 60);
    EXPECT_FALSE(window->notice()->isVisible());
    window->CVbr_MouseUp(0, 100, 60);
    EXPECT_EQ(window->Points.upperBound(), 0);
}
