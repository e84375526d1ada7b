/*
 * Checks where the main window puts its controls at each canvas size, and which size it opens at.
 * DesignedControls lists each control's rectangle at size 256 and whether it shifts down or right
 * as the canvas grows. The first test resizes and expects each rectangle moved by d = size − 256
 * on the flagged axes. The other tests cover the opening size against the screen, returning to
 * 256, the size menu items staying exclusive, an untested size, and the caption-to-field buddies.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "gui/WindowFixture.h"

#include "framework/TransientNotice.h"

namespace {

// One control's designed place. The accessor is a function so the table can be built before a
// window exists and used against any window.
struct Designed {
    const char* name;
    std::function<QWidget*(WindowOverlay&)> control;
    // Window coordinates at canvas size 256. At another size the expected rectangle is this one
    // translated by size − 256 along each axis whose flag is set.
    QRect at256;
    bool movesDown;   // anchored to the bottom (the page controls move with the tab panel)
    bool movesRight;  // follows the right canvas
};

// Builds a fresh table on each call. Every entry moves down, and only POPbr(1) also moves right,
// so UndoBr(1) and ClearLinesBR(1) keep their x at every size.
std::vector<Designed> DesignedControls() {
    std::vector<Designed> controls{
        {"TP", [](WindowOverlay& w) { return w.TP; }, {22, 331, 529, 147}, true, false},
        {"POPbr(0)", [](WindowOverlay& w) { return w.POPbr[0]; }, {22, 289, 256, 20}, true, false},
        {"POPbr(1)", [](WindowOverlay& w) { return w.POPbr[1]; }, {295, 289, 256, 20}, true, true},
        {"PBcalc", [](WindowOverlay& w) { return w.PBcalc; }, {42, 369, 151, 20}, true, false},
        {"ST(12)", [](WindowOverlay& w) { return w.ST[12]; }, {31, 399, 162, 18}, true, false},
        {"UndoBr(0)", [](WindowOverlay& w) { return w.UndoBr[0]; }, {38, 361, 180, 20}, true, false},
        {"UndoBr(1)", [](WindowOverlay& w) { return w.UndoBr[1]; }, {353, 361, 180, 20}, true, false},
        {"ClearLinesBR(0)", [](WindowOverlay& w) { return w.ClearLinesBR[0]; }, {38, 393, 180, 20}, true, false},
        {"ClearLinesBR(1)", [](WindowOverlay& w) { return w.ClearLinesBR[1]; }, {353, 393, 180, 20}, true, false},
        {"CBreversed", [](WindowOverlay& w) { return w.CBreversed; }, {38, 426, 124, 20}, true, false},
        {"ST(15)", [](WindowOverlay& w) { return w.ST[15]; }, {167, 426, 366, 41}, true, false},
        {"ST(13)", [](WindowOverlay& w) { return w.ST[13]; }, {42, 384, 494, 45}, true, false},
        {"ST(14)", [](WindowOverlay& w) { return w.ST[14]; }, {39, 441, 494, 18}, true, false},
    };
    // labels[i] is caption ST(i) and fields[i] is field EF(i). The shared index is what pairs each
    // caption with its field in the loop below.
    const QRect labels[12] = {{31, 430, 70, 18},  {31, 450, 70, 18},  {205, 371, 70, 18},
                              {205, 391, 70, 18}, {205, 411, 70, 18}, {379, 371, 70, 18},
                              {379, 391, 70, 18}, {379, 411, 70, 18}, {205, 431, 70, 18},
                              {379, 431, 70, 18}, {205, 451, 70, 18}, {379, 451, 70, 18}};
    const QRect fields[12] = {{113, 429, 80, 18}, {113, 449, 80, 18}, {287, 369, 80, 18},
                              {287, 389, 80, 18}, {287, 409, 80, 18}, {461, 370, 80, 18},
                              {461, 390, 80, 18}, {461, 410, 80, 18}, {287, 430, 80, 18},
                              {461, 430, 80, 18}, {287, 450, 80, 18}, {461, 450, 80, 18}};
    static const char* labelNames[12] = {"ST(0)", "ST(1)", "ST(2)", "ST(3)", "ST(4)",  "ST(5)",
                                         "ST(6)", "ST(7)", "ST(8)", "ST(9)", "ST(10)", "ST(11)"};
    static const char* fieldNames[12] = {"EF(0)", "EF(1)", "EF(2)", "EF(3)", "EF(4)",  "EF(5)",
                                         "EF(6)", "EF(7)", "EF(8)", "EF(9)", "EF(10)", "EF(11)"};
    for (int i = 0; i < 12; ++i) {
        // The lambda captures i by value, so each entry still reads its own element after the loop
        // has ended.
        controls.push_back({labelNames[i], [i](WindowOverlay& w) { return w.ST[i]; }, labels[i], true, false});
        controls.push_back({fieldNames[i], [i](WindowOverlay& w) { return w.EF[i]; }, fields[i], true, false});
    }
    return controls;
}

}  // namespace

using WindowLayout = WindowFixture;

// Worked numbers: at 512, d = 256, so the content grows to 572 + 2·256 = 1084 wide and 498 + 256 =
// 754 high. The right canvas moves to 295 + 256 = 551, and POPbr(1) moves from (295, 289) to (551,
// 545).
TEST_F(WindowLayout, ControlsSitAtTheirWindowCoordinatesAtEverySize) {
    open();
    struct Size {
        int size, width, height;
    };
    for (const Size s : {Size{256, 572, 498}, Size{512, 1084, 754}, Size{1024, 2108, 1266}}) {
        window->ResizeWindow(s.size);
        // Lets pending events run before the geometry is read.
        QApplication::processEvents();
        const int d = s.size - 256;
        EXPECT_EQ(window->contentWidth(), s.width);
        EXPECT_EQ(window->contentHeight(), s.height);
        // The left canvas never moves; only its square side grows with the size.
        EXPECT_EQ(windowRect(window->CVbr[0]), QRect(22, 16, s.size, s.size));
        EXPECT_EQ(windowRect(window->CVbr[1]), QRect(295 + d, 16, s.size, s.size));
        EXPECT_EQ(window->CVbackground[0].width(), s.size);
        EXPECT_EQ(window->CVbackground[1].height(), s.size);
        for (const Designed& c : DesignedControls()) {
            const QRect expected = c.at256.translated(c.movesRight ? d : 0, c.movesDown ? d : 0);
            EXPECT_EQ(windowRect(c.control(*window)), expected) << c.name << " at " << s.size;
        }
    }
}

// The window width must be strictly smaller than the available width. 2108 is exactly the content
// width at 1024, yet it opens at 512, while 2109 gives 1024; 1084 and 1085 show the same boundary
// for 512.
TEST_F(WindowLayout, OpensAtTheLargestSizeThatFitsTheScreenWidth) {
    struct Case {
        int available, size;
    };
    for (const Case c : {Case{2108, 512}, Case{2109, 1024}, Case{1084, 256}, Case{1085, 512}}) {
        open(c.available);
        EXPECT_EQ(window->CanvasSize, c.size) << "available width " << c.available;
        EXPECT_EQ(window->W256width, 572);  // measured before growing
    }
}

// The window fits the screen down as well as across; a size picked that does not fit is said so.
TEST_F(WindowLayout, OpensAtTheLargestSizeThatFitsTheScreenBothWays) {
    struct Case {
        int width, height, size;
    };
    // Height can lower the size that width alone allows. 3840 × 1300 is wide enough for 1024 but
    // opens at 512, and 3840 × 600 falls to 256. Each case also keeps the window plus 30 pixels
    // below the screen height.
    for (const Case c : {Case{1366, 741, 256}, Case{2560, 1040, 512}, Case{1920, 1170, 512}, Case{3840, 2100, 1024},
                         Case{3840, 1300, 512}, Case{3840, 600, 256}}) {
        platform->screenHeight = c.height;
        open(c.width);
        EXPECT_EQ(window->CanvasSize, c.size) << c.width << " x " << c.height;
        EXPECT_LT(window->height() + 30, c.height) << c.width << " x " << c.height;
    }
    // On a 1366 × 741 screen, choosing 512 from the menu still applies it. The notice then names
    // 1084, the content width at 512.
    platform->screenHeight = 741;
    open(1366);
    // The notice is fetched before the resize, and the test expects that same widget to be the one
    // shown.
    const auto* notice = window->notice();
    window->menus().choose("Size512");
    EXPECT_EQ(window->CanvasSize, 512);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith("Display size 512 needs a window of 1084 × ")) << notice->text().toStdString();
}

// Growing to 1024 and shrinking back leaves nothing behind. The designed size and the right-hand
// left edges at 295 return exactly.
TEST_F(WindowLayout, ShrinkingBackRestoresTheDesignedWindow) {
    open();
    window->menus().choose("Size1024");
    window->menus().choose("Size256");
    EXPECT_EQ(window->contentWidth(), 572);
    EXPECT_EQ(window->contentHeight(), 498);
    EXPECT_EQ(windowRect(window->CVbr[1]).left(), 295);
    EXPECT_EQ(windowRect(window->POPbr[1]).left(), 295);
}

// Sizes 512 and 256 are each chosen twice in a row, so choosing the current size again must leave
// it checked. The pen-size item is untouched, and no message is posted for these tested sizes.
TEST_F(WindowLayout, ExactlyOneSizeIsCheckedAfterEveryResize) {
    open();
    for (int size : {512, 512, 1024, 256, 256}) {
        window->ResizeWindow(size);
        int checked = 0;
        for (const char* item : {"Size256", "Size512", "Size1024"}) checked += window->menus().checked(item);
        EXPECT_EQ(checked, 1);
        // Builds the item name from the size, for example "Size512".
        EXPECT_TRUE(window->menus().checked(QStringLiteral("Size%1").arg(size)));
        EXPECT_TRUE(window->menus().checked("SizePen2"));
    }
    EXPECT_TRUE(platform->messages.isEmpty());
}

// A size other than 256, 512 or 1024 posts the message but is applied anyway. With d = 44, the
// content is 572 + 88 = 660 wide, and none of the three size items is checked.
TEST_F(WindowLayout, UntestedSizeIsReportedAndAppliedAnyway) {
    open();
    window->ResizeWindow(300);
    EXPECT_EQ(platform->messages, QStringList{"Untested size in ResizeWindow."});
    EXPECT_EQ(window->CanvasSize, 300);
    EXPECT_EQ(window->contentWidth(), 572 + 2 * 44);
    EXPECT_EQ(window->CVbackground[0].width(), 300);
    for (const char* item : {"Size256", "Size512", "Size1024"}) EXPECT_FALSE(window->menus().checked(item));
}

TEST_F(WindowLayout, EachParameterCaptionNamesItsField) {
    open();
    // Each caption ST(i) has field EF(i) as its buddy, so the caption's shortcut moves focus to
    // that field.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(window->ST[i]->buddy(), window->EF[i]) << window->ST[i]->text().toStdString();
}
