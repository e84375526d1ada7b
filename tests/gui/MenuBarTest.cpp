/*
 * Tests for a menu bar built from MenuBar1Items: the order and captions of its menus, items and
 * submenus, finding items by name with their shortcuts, check marks and handlers, and platform
 * menu roles. Each test builds its own bar, so none depends on another's checks, except through
 * the application handler, which is cleared at the end.
 */
#include <gtest/gtest.h>

#include "gui/QtPrinters.h"

#include <QMenu>

#include "workspace/MenuBar1.h"
#include "framework/MenuBar.h"

// Captions are compared exactly as stored, so a menu's & mnemonic marker is part of the expected
// text.
TEST(MenuBar, HasItsMenusWithTheirItemsInOrder) {
    framework::MenuBar bar(MenuBar1Items());
    const QList<QAction*> menus = bar.widget()->actions();
    ASSERT_EQ(menus.size(), 5);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "&Edit");
    EXPECT_EQ(menus[2]->text(), "Image");
    EXPECT_EQ(menus[3]->text(), "Size");
    EXPECT_EQ(menus[4]->text(), "&Tools");
    QStringList tools;
    // Each separator becomes "-", so the expected list also pins down where the separators fall.
    for (QAction* a : menus[4]->menu()->actions()) tools << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(tools, (QStringList{"Pairs", "-", "Undo Pair Change", "Redo Pair Change", "-", "Precise Fit", "-",
                                  "Overlay", "Difference", "Show Residuals", "Overlay and Residual Settings…", "-", "Magnifier",
                                  "Snap Partner", "Suggest Pairs", "-", "Transform Model"}));

    QStringList models;
    // The last Tools item, Transform Model, opens the submenu of models read here.
    for (QAction* a : menus[4]->menu()->actions().last()->menu()->actions()) models << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(models, (QStringList{"Rotation, Scale and Skew (12 parameters)", "Similarity", "Affine", "Projective",
                                   "Polynomial, 2nd Order", "Polynomial, 3rd Order", "Thin-Plate Spline", "-",
                                   "Spline Smoothing…"}));

    QStringList file;
    for (QAction* a : menus[0]->menu()->actions()) file << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(file, (QStringList{"About Tessaro...", "New (Erase All)", "Open Blue Image…", "Open Red Image…",
                                 "Open Alignment…", "-", "Save Alignment", "Save Alignment As…", "-",
                                 "Import Points…", "Export Points…", "Export Aligned Image…", "-", "Save As Image", "-", "Quit"}));

    QStringList image;
    for (QAction* a : menus[2]->menu()->actions()) image << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(image, (QStringList{"Adj Blue", "Adj Red", "-", "Define Alignment", "Draw Lines",
                                  "Navigate", "-", "Auto Fit"}));
    QStringList adjRed;
    // Item 1 of the Image menu is Adj Red, and its submenu holds the mirror and rotate items.
    for (QAction* a : menus[2]->menu()->actions()[1]->menu()->actions())
        adjRed << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(adjRed, (QStringList{"Mirror Vert", "Mirror Hor", "-", "Rotate R90", "Rotate L90", "Rotate 180"}));
}

TEST(MenuBar, ItemsAreFoundByNameWithTheirShortcuts) {
    framework::MenuBar bar(MenuBar1Items());
    struct Case {
        const char* name;
        const char* caption;
        QKeySequence keys;
    };
    // An empty QKeySequence means the item is expected to have no shortcut at all.
    const Case cases[] = {
        {"FileNewEraseAll", "New (Erase All)", QKeySequence("Ctrl+N")},
        {"FileSaveAsImage", "Save As Image", QKeySequence("Ctrl+S")},
        {"FileOpenBlueImage", "Open Blue Image…", QKeySequence("Ctrl+O")},
        {"FileOpenRedImage", "Open Red Image…", QKeySequence("Ctrl+Shift+O")},
        {"FileSaveAlignment", "Save Alignment", QKeySequence("Ctrl+Shift+S")},
        {"FileOpenAlignment", "Open Alignment…", QKeySequence()},
        {"ToolsPairs", "Pairs", QKeySequence("Ctrl+T")},
        {"ToolsUndoPairChange", "Undo Pair Change", QKeySequence("Ctrl+Alt+Z")},
        {"EditCopy", "&Copy", QKeySequence("Ctrl+C")},
        {"EditClear", "&Delete", QKeySequence()},
        {"ImageNavigate", "Navigate", QKeySequence("Ctrl+3")},
        {"AdjBlueRotateL90", "Rotate L90", QKeySequence()},
        {"SizeSmoothLines", "Smooth Lines", QKeySequence()},
    };
    for (const Case& c : cases) {
        QAction* item = bar.item(c.name);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->text(), c.caption);
        EXPECT_EQ(item->shortcut(), c.keys) << c.name;
    }
    // A name that looks like a generated separator name finds nothing, so separators are never
    // returned by name lookup.
    EXPECT_EQ(bar.item("UntitledSeparator3"), nullptr);
}

// A window handler is set on this bar, while an application handler is set on the class and
// reaches items by name from any bar.
TEST(MenuBar, CheckMarksBelongToTheProgramAndHandlersRunByScope) {
    framework::MenuBar bar(MenuBar1Items());
    int windowRuns = 0, appRuns = 0;
    bar.setWindowHandler("Size512", [&] { ++windowRuns; });
    // The lambda captures appRuns by reference, so it must not outlive this test.
    framework::MenuBar::setApplicationHandler("FileAboutTessaro", [&] { ++appRuns; });
    bar.setChecked("Size512", true);
    bar.item("Size512")->trigger();
    EXPECT_EQ(windowRuns, 1);
    EXPECT_TRUE(bar.checked("Size512"));  // triggering does not toggle it by itself
    bar.item("FileAboutTessaro")->trigger();
    EXPECT_EQ(appRuns, 1);
    // Clearing the handler with an empty function keeps later tests from running a lambda whose
    // captured locals are gone.
    framework::MenuBar::setApplicationHandler("FileAboutTessaro", {});
}

// Qt moves items with AboutRole and QuitRole to the platform's own places, such as the application
// menu on macOS; any other item keeps NoRole and stays where it was put.
TEST(MenuBar, AboutAndQuitGoWhereThePlatformPutsThem) {
    framework::MenuBar bar(MenuBar1Items());
    EXPECT_EQ(bar.item("FileAboutTessaro")->menuRole(), QAction::AboutRole);
    EXPECT_EQ(bar.item("FileQuit")->menuRole(), QAction::QuitRole);
    EXPECT_EQ(bar.item("FileSaveAsImage")->menuRole(), QAction::NoRole);
}
