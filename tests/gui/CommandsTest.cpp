/*
 * Drives the main window's menu commands through the test fixture and checks what they leave
 * behind: the order in which Clear Both changes the two undo buttons, Copy from a focused field,
 * Erase All when cancelled and when confirmed, and the About box's font, text and reuse. A fake
 * platform answers dialogs, lists installed fonts and records the dialogs and messages shown.
 * Every test but the About box one opens the window first. The About box test works only through
 * the platform and the global statics.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/AboutBox.h"
#include "app/GlobalUniversal.h"
#include "gui/WindowFixture.h"

namespace {

// Records the order in which watched widgets change their enabled state.
class EnableOrder : public QObject {
public:
    // Object names in the order their EnabledChange events arrived; a widget that changes twice is
    // listed twice.
    QStringList changes;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) changes << watched->objectName();
        // Returning false lets every event go on to the widget, so the filter only records.
        return false;
    }
};

}  // namespace

using Commands = WindowFixture;

TEST_F(Commands, ClearAllLinesClearsBlueBeforeRed) {
    open();
    window->TP->setCurrentIndex(1);
    // A press on each canvas in Draw Lines (tab 1) gives both sides a line, so Clear Both has both
    // sides to clear.
    window->CVbr_MouseDown(0, 10, 10);
    window->CVbr_MouseDown(1, 10, 10);
    EnableOrder order;
    for (int side = 0; side < 2; ++side) {
        // The names exist only so the filter can say which side changed. It is installed after the
        // presses, so their own enable changes are not recorded.
        window->UndoBr[side]->setObjectName(side == 0 ? "blue" : "red");
        window->UndoBr[side]->installEventFilter(&order);
    }
    window->menus().choose("EditClearBoth");
    EXPECT_EQ(order.changes, (QStringList{"blue", "red"}));
}

TEST_F(Commands, CopyInAFocusedFieldCopiesItsSelection) {
    open();
    window->activateWindow();
    window->EF[3]->setFocus();
    // The selection runs from character 0 up to 3. A text beginning "100." gives "100" here, and
    // (1, 3) below gives "00.".
    window->EF[3]->setSelection(0, 3);
    QApplication::clipboard()->clear();
    window->menus().choose("EditCopy");
    EXPECT_EQ(QApplication::clipboard()->text(), "100");
    window->EF[3]->setSelection(1, 3);
    // Ctrl+C sent straight to the field must copy its selection just as the menu command does.
    QTest::keyClick(window->EF[3], Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "00.");
}

TEST_F(Commands, EraseAllCancelledChangesNothing) {
    open();
    // A pair, a line on side 1 and a changed field 0 give the cancelled erase something it must
    // keep.
    window->Points.add(0, 0.2, 0.3, *window->transform());
    window->Lines.append(1, {0.1, 0.1, 0.1, 0.1, 1.0});
    window->EF[0]->setText("3");
    window->EFtimer_Action(0);
    window->TP->setCurrentIndex(2);
    platform->dialogAnswer = framework::DialogButton::Cancel;
    window->menus().choose("FileNewEraseAll");
    EXPECT_EQ(platform->dialogs, QStringList{"Are you sure you want to erase all and start over?"});
    // Counts are upper bounds: one pair or one line gives 0, while the empty state after a
    // confirmed Erase All gives -1.
    EXPECT_EQ(window->Points.upperBound(), 0);
    EXPECT_EQ(window->Lines.BRCount[1], 0);
    EXPECT_EQ(window->EFvalue[0], 3.0);
    EXPECT_EQ(window->TP->currentIndex(), 2);
}

TEST_F(Commands, EraseAllConfirmedInNavigateReturnsToTheOpeningState) {
    open(1400);  // display size 512
    const QString image = QDir::temp().filePath("tessaro-erase-all.png");
    QImage(20, 10, QImage::Format_RGB32).save(image);
    window->CVbr_DropObject(0, {{true, image}});
    window->TP->setCurrentIndex(1);
    window->CVbr_MouseDown(1, 10, 10);
    window->TP->setCurrentIndex(0);
    window->CVbr_MouseDown(0, 30, 30);
    window->CVbr_MouseUp(0, 30, 30);
    window->EF[5]->setText("9");
    window->EFtimer_Action(5);
    window->TP->setCurrentIndex(2);

    // Confirming the dialog, unlike Cancel above, runs the erase.
    platform->dialogAnswer = framework::DialogButton::Affirmative;
    window->menus().choose("FileNewEraseAll");
    EXPECT_EQ(window->TP->currentIndex(), 0);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(window->POPbr[side]->count(), 0);
        EXPECT_EQ(window->BRpcount[side], 0);
        EXPECT_EQ(window->Lines.BRCount[side], -1);
        EXPECT_FALSE(window->UndoBr[side]->isEnabled());
        EXPECT_FALSE(window->ClearLinesBR[side]->isEnabled());
    }
    EXPECT_EQ(window->Points.upperBound(), -1);
    EXPECT_EQ(FieldTexts(*window), DefaultTexts);
    EXPECT_EQ(window->EFvalue, geometry::DefaultParameters);
    EXPECT_EQ(window->ST[12]->text(), "");
    // Erase All keeps the canvas size chosen when the window opened.
    EXPECT_EQ(window->CanvasSize, 512);
    QFile::remove(image);
}

TEST_F(Commands, AboutBoxPicksItsFontAndShowsWhoWeAre) {
    struct Case {
        QStringList installed;
        const char* expected;
    } cases[] = {
        {{"DejaVu Sans", "Courier"}, "Times"},
        {{"verdana", "Arial", "Helvetica"}, "Arial"},
        {{"Monaco", "Trebuchet MS"}, "Monaco"},
    };
    // Each installed list must give its expected family; the first list, with none of the others,
    // falls back to Times.
    for (const Case& c : cases) {
        platform->fonts = c.installed;
        EXPECT_EQ(GlobalUniversal::SansSerifFont(), c.expected);
    }
    platform->fonts = {"Arial"};
    // The lookup ignores case ("ARIAL" finds "Arial") but matches whole names only, so "Arial
    // Black" is not found.
    EXPECT_TRUE(GlobalUniversal::FontAvailable("ARIAL"));
    EXPECT_FALSE(GlobalUniversal::FontAvailable("Arial Black"));
    EXPECT_EQ(VersionLine(1, 2, 3), "Version 1.2.3");
    EXPECT_EQ(VersionLine(0, 0, 0), "Version 0.0.0");

    // The box reads its title, description and author from these globals, so they are set before
    // it is shown.
    GlobalUniversal::AppName = "Tessaro";
    GlobalUniversal::AppDescription = "A program to graphically align raster images.";
    GlobalUniversal::AppAuthor = "Someone";
    platform->fonts = {"Verdana"};
    AboutBox& box = ShowAboutBox();
    EXPECT_EQ(box.windowTitle(), "About Tessaro");
    EXPECT_EQ(box.STtitle->text(), "Tessaro");
    EXPECT_EQ(box.STtitle->font().family(), "Verdana");
    EXPECT_EQ(box.STtitle->palette().color(QPalette::WindowText), QColor(70, 98, 176));
    EXPECT_EQ(box.STdescription->text(), "A program to graphically align raster images.\n\nSomeone");
    EXPECT_TRUE(box.STversion->text().startsWith("Version "));
    EXPECT_TRUE(box.PushButton1->isDefault());

    EXPECT_EQ(&ShowAboutBox(), &box) << "a second request brings back the same window";
    QTest::mouseClick(box.PushButton1, Qt::LeftButton);  // OK closes it
    QApplication::processEvents();
    // Delivering deferred deletes lets the closed box actually go, so the next request must build
    // a new one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AboutBox& second = ShowAboutBox();
    EXPECT_TRUE(second.isVisible());
    // Escape closes it as well as Return.
    QTest::keyClick(second.PushButton1, Qt::Key_Escape);  // from the focused button
    EXPECT_FALSE(second.isVisible());
    // Flushes deletions again so the hidden box does not outlive the test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
