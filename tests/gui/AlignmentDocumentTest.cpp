/*
 * Drives the alignment window through its document session as a user would: work is built with
 * clicks, strokes and menu choices, then saved, reopened, exported, imported or recovered. Each
 * check compares what the window shows with what the fake platform recorded: messages, questions,
 * dialogs and the answers scripted for them. Most tests use the window made by the fixture's
 * open(), while a later window gets its own ScopedFakePlatform so its questions are counted apart.
 * SetUp writes three images into a per-test temporary folder before any test body runs. Recovery
 * adds a second temporary folder that every recovery store in a test is pointed at.
 */
#include "gui/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QSysInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>

#include "document/AlignmentSession.h"
#include "document/AlignmentFile.h"
#include "document/RecoveryStore.h"
#include "fixtures/TestImages.h"
#include "framework/TransientNotice.h"
#include "framework/WindowPicture.h"

// The alignment as a document in the window: saved and reopened, refused when broken, images
// found or asked about, unsaved work asked about, point lists exchanged and work recovered.

namespace {

// Pending events are flushed before drawing so the picture includes changes queued since the last
// paint. Two QImages compare equal only when their size, format and every pixel match.
QImage Content(WindowOverlay& w) {
    QApplication::processEvents();
    return framework::DrawWindowIntoPicture(w.content()).image();
}

// Compares raw bytes rather than values, so 0.0 and -0.0 differ and a NaN matches itself. This is
// how an exchange is checked to keep points bit for bit, not merely within a tolerance. Sizes are
// compared first, so memcmp never reads past the shorter vector.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

// Tests share three PNG images written fresh for each test. The helpers press, drag and release on
// a canvas side the way the mouse would, with side 0 the blue canvas and 1 the red one in the
// tests' messages.
class AlignmentDocument : public WindowFixture {
protected:
    // Writes the images the tests open: blue.png from Gradient(300, 200), red.png from
    // Gradient(160, 240) and red2.png from Quadrants(64, 64). The export test relies on the blue
    // size when it expects 200 by 300 after a quarter turn.
    void SetUp() override {
        fixtures::WriteFile(file("blue.png"), fixtures::Encode(fixtures::Gradient(300, 200), "png"));
        fixtures::WriteFile(file("red.png"), fixtures::Encode(fixtures::Gradient(160, 240), "png"));
        fixtures::WriteFile(file("red2.png"), fixtures::Encode(fixtures::Quadrants(64, 64), "png"));
    }
    // Every path a test writes or expects lives in dir, which QTemporaryDir deletes together with
    // the fixture.
    QString file(const QString& name) const { return dir.filePath(name); }

    // A move to the point comes before the press and a release comes after it. The press must
    // report that it was taken; otherwise the fatal assertion returns from this helper only,
    // skipping the release, and the calling test goes on marked failed.
    static void click(WindowOverlay& w, int side, int x, int y) {
        w.CVbr_MouseMove(side, x, y);
        ASSERT_TRUE(w.CVbr_MouseDown(side, x, y));
        w.CVbr_MouseUp(side, x, y);
    }
    // Presses at the first point, drags through the rest and releases at the last. TP is set to
    // index 1 for the stroke and then put back, so the caller's index is unchanged. The list must
    // hold at least one point, because the first is read without a check.
    static void stroke(WindowOverlay& w, int side, std::initializer_list<QPoint> points) {
        const int mode = w.TP->currentIndex();
        w.TP->setCurrentIndex(1);
        auto p = points.begin();
        w.CVbr_MouseDown(side, p->x(), p->y());
        for (++p; p != points.end(); ++p) w.CVbr_MouseDrag(side, p->x(), p->y());
        w.CVbr_MouseUp(side, std::prev(points.end())->x(), std::prev(points.end())->y());
        w.TP->setCurrentIndex(mode);
    }
    // Two images (the blue one turned and mirrored, two on the red side), three pairs fitted,
    // lines on both sides, and a view unlike the opening one.
    void buildWork(WindowOverlay& w) {
        w.openImageFiles(0, {file("blue.png")});
        w.openImageFiles(1, {file("red.png")});
        w.openImageFiles(1, {file("red2.png")});
        // With red.png and red2.png both opened on side 1, index 0 is red.png. POPbr_Change(1)
        // applies the choice, and the reopening test expects red.png current with a count of 2.
        w.POPbr[1]->setCurrentIndex(0);
        w.POPbr_Change(1);
        // The export test depends on this quarter turn when it expects the exported blue image to
        // be 200 by 300.
        w.RotateMirrorMenu(0, 90);
        w.RotateMirrorMenu(0, 1);
        // The saved file of this work holds "pairCount": 3, which the broken-file cases rewrite.
        click(w, 0, 100, 120);
        click(w, 1, 200, 90);
        click(w, 0, 180, 210);
        stroke(w, 0, {{50, 60}, {90, 80}, {200, 150}});
        stroke(w, 1, {{30, 30}, {120, 200}});
        // The broken-file cases look for "pen": 3 in the saved text, so this value must stay 3.
        w.ChangePenSize(3);
        w.CBreversed->setChecked(true);
        w.TP->setCurrentIndex(1);
    }

    // Created when the fixture is constructed, so it already exists when SetUp writes into it.
    QTemporaryDir dir;
};

TEST_F(AlignmentDocument, ReopeningRestoresTheFieldsAndThePixelsOfBothCanvases) {
    open(1400);  // display size 512
    buildWork(*window);
    ASSERT_EQ(window->CanvasSize, 512);
    // saveNames is the name the fake save dialog returns. It is given without a suffix so the next
    // checks can see the suffix completed.
    platform->saveNames = {file("work")};
    ASSERT_TRUE(window->components().session.save(false));
    EXPECT_TRUE(QFile::exists(file("work.tessaro")));  // the suffix added
    EXPECT_EQ(window->windowTitle(), "work.tessaro[*] — Vuviziv");
    EXPECT_FALSE(window->isWindowModified());
    // Captured right after the save, so it is the picture the reopened window must reproduce
    // exactly.
    const QImage before = Content(*window);

    // A narrower fake screen would give a new window a different size. Equal pixels after
    // reopening therefore show the size was taken from the file.
    ScopedFakePlatform otherPlatform;
    otherPlatform->screenWidth = 800;  // opens at 256: the file sets the size
    WindowOverlay reopened;
    reopened.show();
    ASSERT_TRUE(reopened.components().session.open(file("work.tessaro")));
    EXPECT_TRUE(otherPlatform->messages.isEmpty()) << otherPlatform->messages.join("\n").toStdString();
    EXPECT_TRUE(otherPlatform->questions.isEmpty());
    EXPECT_EQ(FieldTexts(reopened), FieldTexts(*window));
    EXPECT_EQ(reopened.ST[12]->text(), window->ST[12]->text());
    EXPECT_EQ(reopened.POPbr[1]->currentText(), "red.png");
    EXPECT_EQ(reopened.POPbr[1]->count(), 2);
    // Whole alignments are compared, not just the texts, so any field the file loses fails here.
    EXPECT_TRUE(reopened.currentAlignment() == window->currentAlignment());
    EXPECT_FALSE(reopened.isWindowModified());
    EXPECT_EQ(Content(reopened), before);
    // And in the markers' mode too.
    reopened.TP->setCurrentIndex(0);
    window->TP->setCurrentIndex(0);
    EXPECT_EQ(Content(reopened), Content(*window));
}

TEST_F(AlignmentDocument, ABrokenFileIsRefusedNamingItAndTheWorkspaceStaysAsItWas) {
    open();
    buildWork(*window);
    platform->saveNames = {file("good.tessaro")};
    ASSERT_TRUE(window->components().session.save(false));
    click(*window, 0, 30, 30);  // unsaved work on top
    // Captured after the extra click. Each refused open can then be checked to leave the unsaved
    // work, the title and the modified mark exactly as they were.
    const document::Alignment before = window->currentAlignment();
    const QString title = window->windowTitle();
    QFile good(file("good.tessaro"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray text = good.readAll();
    // Each case edits its own copy, so text stays the saved bytes for every case.
    // QByteArray::replace leaves the copy unchanged when the pattern is absent.
    auto replaced = [&](const char* from, const char* to) { return QByteArray(text).replace(from, to); };
    // Gives the "folder" case a path that exists but is a directory.
    QDir().mkpath(file("folder.tessaro"));

    struct Case {
        const char* name;
        QByteArray content;  // empty: the file is not written
        const char* says;
    };
    // Worked example for "truncated": a 900-byte saved file keeps its first 600 bytes, since 900 *
    // 2 / 3 = 600.
    const Case cases[] = {
        {"not an alignment", "P1\n1 1\n0\n", "it is not an alignment file"},
        {"truncated", text.left(text.size() * 2 / 3), "incomplete"},
        {"wrong type", replaced("\"autoFit\": true", "\"autoFit\": 1"), "“view.autoFit” is not true or false"},
        {"infinite number", replaced("\"pen\": 3", "\"pen\": -1e400"), "damaged"},
        {"count disagrees", replaced("\"pairCount\": 3", "\"pairCount\": 2"), "says 2 pairs but the list holds 3"},
        {"newer version", replaced("\"version\": 1", "\"version\": 7"), "newer Tessaro"},
        {"ten million pairs", replaced("\"pairCount\": 3", "\"pairCount\": 10000000"), "10000000 pairs"},
        {"missing", "", "there is no such file"},
        {"folder", "", "it is not a file"},
    };
    for (const Case& c : cases) {
        // Only the folder case uses the prepared directory. Every other case names its file after
        // itself, so "missing" points at missing.tessaro, which is never written because its
        // content is empty.
        const QString path = c.name == std::string("folder") ? file("folder.tessaro") : file(QString(c.name) + ".tessaro");
        if (!c.content.isEmpty()) fixtures::WriteFile(path, c.content);
        // Cleared for each case so exactly one message is counted per refusal.
        platform->messages.clear();
        EXPECT_FALSE(window->components().session.open(path)) << c.name;
        ASSERT_EQ(platform->messages.size(), 1) << c.name;
        // The message is expected to carry the path in native separators, so the check converts it
        // the same way.
        EXPECT_TRUE(platform->messages[0].contains(QDir::toNativeSeparators(path))) << c.name;
        EXPECT_TRUE(platform->messages[0].contains(QString::fromUtf8(c.says)))
            << c.name << ": " << platform->messages[0].toStdString();
        EXPECT_TRUE(window->currentAlignment() == before) << c.name;
        EXPECT_EQ(window->windowTitle(), title) << c.name;
        EXPECT_TRUE(window->isWindowModified()) << c.name;
    }
}

TEST_F(AlignmentDocument, MissingOrChangedImagesAreAskedAboutAndMovedOnesFound) {
    open();
    buildWork(*window);
    platform->saveNames = {file("a.tessaro")};
    ASSERT_TRUE(window->components().session.save(false));
    const document::Alignment saved = window->currentAlignment();

    // Moved together with the alignment: found by the relative path, nothing asked.
    QTemporaryDir moved;
    // The alignment and all three images are copied together, and then the originals of red.png
    // and blue.png are removed. Only the copies' places next to the moved alignment can lead to
    // those images.
    for (const char* name : {"a.tessaro", "blue.png", "red.png", "red2.png"})
        QFile::copy(file(name), moved.filePath(name));
    QFile::remove(file("red.png"));
    QFile::remove(file("blue.png"));
    {
        ScopedFakePlatform fake;
        WindowOverlay w;
        ASSERT_TRUE(w.components().session.open(moved.filePath("a.tessaro")));
        EXPECT_TRUE(fake->questions.isEmpty());
        // The path must be the moved copy, which shows the image was found beside the moved
        // alignment.
        EXPECT_EQ(w.BRpictures[0][0].path, moved.filePath("blue.png"));
        EXPECT_TRUE(w.currentAlignment().pointX == saved.pointX);
    }

    // Missing: Cancel leaves the workspace; going on opens it without that image.
    fixtures::WriteFile(file("blue.png"), fixtures::Encode(fixtures::Gradient(300, 200), "png"));
    {
        ScopedFakePlatform fake;
        WindowOverlay w;
        // answers holds the fake's replies in order. 2 picks the third button, Cancel.
        fake->answers = {2};
        EXPECT_FALSE(w.components().session.open(file("a.tessaro")));
        ASSERT_EQ(fake->questions.size(), 1);
        // Only red.png is asked about: blue.png was written again just above, and red2.png was
        // never removed.
        EXPECT_EQ(fake->questions[0], "The red image “red.png” cannot be found.");
        EXPECT_EQ(fake->questionButtons[0], (QStringList{"Locate…", "Go On Without It", "Cancel"}));
        // After Cancel this new window holds nothing: no blue images and a points upper bound of
        // -1.
        EXPECT_EQ(w.BRpcount[0], 0);
        EXPECT_EQ(w.Points.upperBound(), -1);

        // 1 picks Go On Without It. The work opens with one image per side, red2.png becomes the
        // current red image since red.png is left out, and pairs reach index 2.
        fake->answers = {1};
        ASSERT_TRUE(w.components().session.open(file("a.tessaro")));
        EXPECT_EQ(w.BRpcount[0], 1);
        EXPECT_EQ(w.BRpcount[1], 1);
        EXPECT_EQ(w.POPbr[1]->currentText(), "red2.png");
        EXPECT_EQ(w.Points.upperBound(), 2);
        EXPECT_TRUE(w.isWindowModified());  // it no longer holds what the file holds
    }

    // Changed bytes: asked about; Locate takes the file the user points to.
    fixtures::WriteFile(file("red.png"), fixtures::Encode(fixtures::Gradient(160, 241), "png"));
    // Holds the same gradient as the saved red.png, while red.png itself is rewritten one row
    // taller, 241, so its bytes differ.
    fixtures::WriteFile(file("elsewhere.png"), fixtures::Encode(fixtures::Gradient(160, 240), "png"));
    {
        ScopedFakePlatform fake;
        WindowOverlay w;
        // 0 picks Locate…, and openNames is the file the fake open dialog returns.
        fake->answers = {0};
        fake->openNames = {file("elsewhere.png")};
        ASSERT_TRUE(w.components().session.open(file("a.tessaro")));
        ASSERT_EQ(fake->questions.size(), 1);
        EXPECT_EQ(fake->questions[0], "The red image “red.png” has changed since the alignment was saved.");
        EXPECT_EQ(w.BRpictures[1][0].path, file("elsewhere.png"));
        // Both red images are present again: the located file at index 0, then red2.png.
        EXPECT_EQ(w.BRpcount[1], 2);
    }
}

TEST_F(AlignmentDocument, UnsavedPairsOrLinesAreAskedAboutBeforeTheyAreLost) {
    open();
    // Nothing to lose: nothing asked, the window closes, and the title carries no mark.
    window->openImageFiles(0, {file("blue.png")});
    window->openImageFiles(1, {file("red.png")});
    // Images opened with no pairs or lines answer true at once, with no save question.
    EXPECT_TRUE(window->components().session.mayDiscardChanges());
    EXPECT_TRUE(platform->saveQuestions.isEmpty());
    EXPECT_FALSE(window->isWindowModified());

    click(*window, 0, 40, 40);
    EXPECT_TRUE(window->isWindowModified());
    // Cancel in the save question makes close() return false and keeps the window shown.
    platform->saveAnswer = framework::SaveChoice::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(platform->saveQuestions.size(), 1);
    // Named "Untitled" because the work has not been saved yet.
    EXPECT_EQ(platform->saveQuestions[0], "Do you want to save the changes to the alignment “Untitled”?");

    // Open Alignment asks first; cancelling shows no file dialog.
    window->menus().choose("FileOpenAlignment");
    EXPECT_EQ(platform->saveQuestions.size(), 2);
    EXPECT_TRUE(platform->fileRequests.isEmpty());

    // Save asks for a name, saves, and then nothing is left to ask about.
    platform->saveAnswer = framework::SaveChoice::Save;
    platform->saveNames = {file("kept.tessaro")};
    // The first call asks the third save question, saves as kept.tessaro and answers true. The
    // second call asks nothing, so the count stays at 3.
    EXPECT_TRUE(window->components().session.mayDiscardChanges());
    EXPECT_TRUE(QFile::exists(file("kept.tessaro")));
    EXPECT_TRUE(window->components().session.mayDiscardChanges());
    EXPECT_EQ(platform->saveQuestions.size(), 3);

    // Lines alone count as well; Discard lets them go.
    stroke(*window, 1, {{10, 10}, {20, 20}});
    platform->saveAnswer = framework::SaveChoice::Discard;
    EXPECT_TRUE(window->components().session.mayDiscardChanges());
    EXPECT_EQ(platform->saveQuestions.size(), 4);
    // The title still names kept.tessaro: discarding does not change the file the session is tied
    // to.
    EXPECT_EQ(window->windowTitle(), "kept.tessaro[*] — Vuviziv");

    // New keeps its own caution and leaves an untitled alignment with nothing unsaved.
    platform->dialogAnswer = framework::DialogButton::Affirmative;
    // FileNewEraseAll asks through its own dialog, answered Affirmative, not through a save
    // question, so that count stays at 4.
    window->menus().choose("FileNewEraseAll");
    EXPECT_EQ(platform->saveQuestions.size(), 4);
    EXPECT_EQ(platform->dialogs.size(), 1);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->windowTitle(), "Untitled[*] — Vuviziv");
}

TEST_F(AlignmentDocument, AFailedSaveSaysWhereAndWhy) {
    open();
    click(*window, 0, 40, 40);
    // New files cannot be created under /proc on Linux, so the write fails.
    platform->saveNames = {"/proc/tessaro-test/a.tessaro"};
    EXPECT_FALSE(window->components().session.save(false));
    ASSERT_EQ(platform->messages.size(), 1);
    // Only the start of the message is fixed. The reason after the colon comes from the failed
    // write.
    EXPECT_TRUE(platform->messages[0].startsWith("The alignment could not be saved as “/proc/tessaro-test/a.tessaro”: "))
        << platform->messages[0].toStdString();
    EXPECT_TRUE(window->isWindowModified());
    // A failed save leaves the session without a path, so it stays untitled.
    EXPECT_TRUE(window->components().session.path().isEmpty());
}

TEST_F(AlignmentDocument, PointsExportedAndImportedComeBackBitForBitAndFit) {
    open();
    window->openImageFiles(0, {file("blue.png")});
    window->openImageFiles(1, {file("red.png")});
    // Clicks alternate blue and red. k = 0 lands at (20, 200) on side 0, k = 1 at (57, 171) on
    // side 1, and so on up to k = 4 at (168, 84) on side 0. The replace dialog later counts these
    // as 5 pairs.
    for (int k = 0; k < 5; ++k) click(*window, k % 2, 20 + 37 * k, 200 - 29 * k);
    const document::Alignment placed = window->currentAlignment();
    // The false flag writes points.csv and the true flag writes gcp.points. The csv must come back
    // bit for bit, while the other format is compared within 1e-12.
    window->exportPoints(file("points.csv"), false);
    window->exportPoints(file("gcp.points"), true);
    ASSERT_TRUE(platform->messages.isEmpty()) << platform->messages.join("\n").toStdString();

    // A bad row: named, nothing changes.
    fixtures::WriteFile(file("bad.csv"), "blue_x,blue_y,red_x,red_y\n1,2,3,4\n5,6,seven,8\n");
    window->importPoints(file("bad.csv"));
    ASSERT_EQ(platform->messages.size(), 1);
    EXPECT_EQ(platform->messages[0], QStringLiteral("The points in “%1” cannot be imported: line 3: “seven” in the "
                                                    "red x column is not a number. Nothing was changed.")
                                         .arg(file("bad.csv")));
    EXPECT_TRUE(window->currentAlignment() == placed);

    // Replacing asks first; cancelled, nothing changes.
    window->ClearAlignmentPoints();
    // One pair is placed now, so importing must ask before it replaces it.
    click(*window, 0, 10, 10);
    platform->dialogAnswer = framework::DialogButton::Cancel;
    window->importPoints(file("points.csv"));
    // Still 0, as after the single click, so the cancelled import changed nothing.
    EXPECT_EQ(window->Points.upperBound(), 0);
    platform->dialogAnswer = framework::DialogButton::Affirmative;
    // Cleared so the check after the import can see ST[12] filled again.
    window->ST[12]->clear();
    window->importPoints(file("points.csv"));
    // Two dialogs are recorded: the cancelled one and the one just answered Affirmative.
    ASSERT_EQ(platform->dialogs.size(), 2);
    EXPECT_EQ(platform->dialogs[1], "Replace the 1 pair placed now with the 5 pairs of “points.csv”?");
    for (int side = 0; side < 2; ++side) {
        EXPECT_TRUE(SameBits(window->Points.PointBRx[side], placed.pointX[side]));
        EXPECT_TRUE(SameBits(window->Points.PointBRy[side], placed.pointY[side]));
    }
    EXPECT_FALSE(window->ST[12]->text().isEmpty());  // fitted, as after a release

    window->ClearAlignmentPoints();
    window->importPoints(file("gcp.points"));
    // gcp.points is only required to come back within 1e-12, not bit for bit.
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 5; ++k) EXPECT_NEAR(window->Points.PointBRx[side][k], placed.pointX[side][k], 1e-12);
}

// Every window's recovery store points at the fixture's state folder. Windows made one after
// another in a test therefore meet each other's files the way successive sessions would.
class Recovery : public AlignmentDocument {
protected:
    // Answers are set before the window is built, because the restore question is already recorded
    // when this returns. The window is returned without being shown.
    std::unique_ptr<WindowOverlay> session(FakePlatform& fake, QList<int> answers = {}) {
        fake.answers = answers;
        auto w = std::make_unique<WindowOverlay>();
        w->startRecovery(std::make_unique<document::RecoveryStore>(state.path()));
        return w;
    }
    // Lists only plain files in the state folder by suffix; this is how the tests count what
    // sessions leave behind.
    QStringList files() const { return QDir(state.path()).entryList({"*.tessaro"}, QDir::Files); }
    QStringList locks() const { return QDir(state.path()).entryList({"*.lock"}, QDir::Files); }

    QTemporaryDir state;
};

TEST_F(Recovery, WorkLeftByAnEndedSessionIsOfferedAndRestoredExactly) {
    auto first = session(*platform);
    EXPECT_TRUE(platform->questions.isEmpty());
    first->openImageFiles(0, {file("blue.png")});
    for (int k = 0; k < 4; ++k) click(*first, k % 2, 33 + 41 * k, 17 + 53 * k);
    stroke(*first, 0, {{5, 5}, {60, 90}});
    // Forces a write so the folder holds exactly one file to read back.
    first->components().session.writeRecoveryNow();
    ASSERT_EQ(files().size(), 1);
    // Read back through the same reader the document uses, which must find the four clicked pairs.
    const document::DecodedAlignment written = document::ReadAlignmentFile(first->components().session.recoveryStore()->path());
    ASSERT_TRUE(written.alignment);
    EXPECT_EQ(written.alignment->pairCount(), 4);
    const document::Alignment work = first->currentAlignment();

    // A second session while the first runs: its file is not offered, and it gets its own.
    {
        // The second window's platform must record no question, because the only file belongs to
        // the session still running.
        ScopedFakePlatform fake;
        auto second = session(*fake);
        EXPECT_TRUE(fake->questions.isEmpty());
        EXPECT_NE(second->components().session.recoveryStore()->path(), first->components().session.recoveryStore()->path());
    }
    // The first session ends without a clean quit (its lock goes, its file stays).
    first.reset();
    ASSERT_EQ(files().size(), 1);
    // A session killed before it wrote anything leaves only a lock, which the next start clears.
    fixtures::WriteFile(state.filePath("recovery-ended.lock"),
                        "999999\ntessaro\n" + QSysInfo::machineHostName().toUtf8() + "\n");

    ScopedFakePlatform fake;
    // Answer 0 picks Restore.
    auto restored = session(*fake, {0});
    ASSERT_EQ(fake->questions.size(), 1);
    EXPECT_EQ(fake->questionButtons[0], (QStringList{"Restore", "Discard"}));
    const document::Alignment back = restored->currentAlignment();
    for (int side = 0; side < 2; ++side) {
        EXPECT_TRUE(SameBits(back.pointX[side], work.pointX[side]));
        EXPECT_TRUE(SameBits(back.pointY[side], work.pointY[side]));
    }
    // After the bit-for-bit check of the points, the whole alignment must also match.
    EXPECT_TRUE(back == work);
    EXPECT_TRUE(restored->isWindowModified());
    EXPECT_TRUE(files().isEmpty());  // the old file went; this session writes its own after a change
    EXPECT_EQ(locks().size(), 1);    // its own

    // A clean end removes this session's file.
    restored->components().session.writeRecoveryNow();
    EXPECT_EQ(files().size(), 1);
    // Checked both ways: one file after the forced write, none after endRecovery.
    restored->components().session.endRecovery();
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(Recovery, DiscardRemovesTheFileAndDismissingKeepsIt) {
    auto first = session(*platform);
    click(*first, 0, 50, 50);
    first->components().session.writeRecoveryNow();
    // Reset without endRecovery, so the file stays behind.
    first.reset();

    {
        ScopedFakePlatform fake;
        auto later = session(*fake, {-1});  // dismissed: asked again next time
        // Dismissed, nothing is restored: the upper bound is -1.
        EXPECT_EQ(later->Points.upperBound(), -1);
        // A clean end of this session must not take the earlier session's file with it, as the
        // count after the block shows.
        later->components().session.endRecovery();
    }
    EXPECT_EQ(files().size(), 1);
    ScopedFakePlatform fake;
    // Answer 1 picks Discard: nothing is restored and the file is removed.
    auto last = session(*fake, {1});
    EXPECT_EQ(fake->questions.size(), 1);
    EXPECT_EQ(last->Points.upperBound(), -1);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(AlignmentDocument, SmallThingsAUserMeets) {
    open();
    // An empty canvas says how to fill it.
    EXPECT_TRUE(window->CVbr[1]->toolTip().contains("Drop the red image here, or open it with File › Open Red Image…"));
    window->openImageFiles(1, {file("red.png")});
    EXPECT_TRUE(window->CVbr[1]->toolTip().isEmpty());
    // Emptying the red canvas again brings the tooltip back.
    window->ClearImages(1);
    EXPECT_FALSE(window->CVbr[1]->toolTip().isEmpty());

    // Save As Image says where it saved without moving anything; the notice is not saved with the
    // next picture.
    QTemporaryDir desktop;
    // desktop is the folder the picture is saved into.
    platform->desktop = desktop.path();
    // Geometry and size are captured first, so the checks after the save show the notice moved or
    // resized nothing.
    const QRect canvas = window->CVbr[1]->geometry(), tabs = window->TP->geometry();
    const QSize size = window->size();
    window->menus().choose("FileSaveAsImage");
    ASSERT_TRUE(window->notice()->isVisible());
    EXPECT_EQ(window->notice()->text(), "Saved the window as " + QDir::toNativeSeparators(desktop.filePath("Alignment.png")));
    EXPECT_EQ(window->CVbr[1]->geometry(), canvas);
    EXPECT_EQ(window->TP->geometry(), tabs);
    EXPECT_EQ(window->size(), size);
    // The second save takes the next free name, Alignment_02.png. An equal picture shows the first
    // notice was not drawn into it.
    window->menus().choose("FileSaveAsImage");
    EXPECT_EQ(QImage(desktop.filePath("Alignment_02.png")), QImage(desktop.filePath("Alignment.png")));
}

TEST_F(AlignmentDocument, ExportAlignedImageRunsAsideAndSaysWhereItWrote) {
    open();
    buildWork(*window);  // the blue image turned and mirrored: exported as shown
    // lastExport holds the outcome; when it failed, its error text is printed with the assertion.
    window->exportAlignedImage(file("aligned.png"), false, fullres::Interpolation::Bilinear, true);
    ASSERT_TRUE(window->components().lastExport.ok) << window->components().lastExport.error.toStdString();
    const QImage aligned(file("aligned.png"));
    EXPECT_EQ(aligned.size(), QSize(200, 300));  // the blue image, turned a quarter
    // A sidecar named after the image plus .json is written beside it.
    EXPECT_TRUE(QFile::exists(file("aligned.png.json")));
    EXPECT_EQ(window->notice()->text(), "Exported " + QDir::toNativeSeparators(file("aligned.png")));

    // The folder nowhere does not exist, so the export fails and one message names the native
    // path.
    window->exportAlignedImage(file("nowhere/aligned.png"), true, fullres::Interpolation::Lanczos, true);
    EXPECT_FALSE(window->components().lastExport.ok);
    ASSERT_EQ(platform->messages.size(), 1);
    EXPECT_TRUE(platform->messages[0].startsWith("The aligned image could not be exported to “" +
                                                  QDir::toNativeSeparators(file("nowhere/aligned.png")) + "”: "));
}

// A name typed without a suffix gets one after the save dialog, which asked only about the name
// as typed: replacing a file of the completed name is asked about.
TEST_F(AlignmentDocument, ANameCompletedWithItsSuffixIsAskedAboutBeforeAFileIsReplaced) {
    open();
    click(*window, 0, 40, 40);
    // The completed name already holds bytes that are not an alignment, so replacing them must be
    // asked about.
    fixtures::WriteFile(file("work.tessaro"), "precious");
    platform->saveNames = {file("work")};
    platform->answers = {0};  // Cancel
    // The reply Cancel makes save return false, and the bytes stay as they were.
    EXPECT_FALSE(window->components().session.save(true));
    ASSERT_EQ(platform->questions.size(), 1);
    EXPECT_EQ(platform->questions[0], "“work.tessaro” already exists. Do you want to replace it?");
    QFile kept(file("work.tessaro"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "precious");
    kept.close();

    platform->saveNames = {file("work")};
    platform->answers = {1};  // Replace
    // After Replace, the file reads back as an alignment.
    EXPECT_TRUE(window->components().session.save(true));
    EXPECT_TRUE(document::ReadAlignmentFile(file("work.tessaro")).alignment);

    platform->saveNames = {file("fresh")};  // no such file: nothing to ask
    EXPECT_TRUE(window->components().session.save(true));
    // Still two questions, because the fresh name asked nothing.
    EXPECT_EQ(platform->questions.size(), 2);
    EXPECT_TRUE(QFile::exists(file("fresh.tessaro")));
}

// Restored work keeps its alignment's name; a file that cannot be read is kept aside and said,
// never deleted; a save leaves nothing to offer back; another image picked is a change.
TEST_F(Recovery, RestoredWorkKeepsItsNameAndUnreadableFilesAreKeptAside) {
    auto first = session(*platform);
    first->openImageFiles(0, {file("blue.png")});
    first->openImageFiles(1, {file("red.png")});
    first->openImageFiles(1, {file("red2.png")});
    click(*first, 0, 50, 50);
    platform->saveNames = {file("named.tessaro")};
    // Saved before the forced write, so nothing is unsaved and no recovery file appears.
    ASSERT_TRUE(first->components().session.save(false));
    first->components().session.writeRecoveryNow();
    EXPECT_TRUE(files().isEmpty()) << "a save leaves nothing to offer back";
    // red2.png was opened last, so picking index 0 changes the chosen red image.
    first->POPbr[1]->setCurrentIndex(0);
    first->POPbr_Change(1);
    EXPECT_TRUE(first->components().session.unsaved()) << "another image picked is a change";
    first->components().session.writeRecoveryNow();
    EXPECT_EQ(files().size(), 1);
    first.reset();

    {
        ScopedFakePlatform fake;
        // Restored with answer 0: the session takes back the saved path and title, the picked
        // index and the unsaved state.
        auto restored = session(*fake, {0});
        EXPECT_EQ(restored->components().session.path(), file("named.tessaro"));
        EXPECT_EQ(restored->windowTitle(), "named.tessaro[*] — Vuviziv");
        EXPECT_EQ(restored->POPbr[1]->currentIndex(), 0);
        EXPECT_TRUE(restored->components().session.unsaved());
        restored->components().session.endRecovery();
    }

    // Unreadable files: a newer version's, one with bytes appended, one cut short.
    const QByteArray valid = document::EncodeAlignment(document::Alignment{}, file("x.tessaro"));
    const QByteArray damaged[] = {QByteArray(valid).replace("\"version\": 1", "\"version\": 9"), valid + "garbage",
                                  valid.left(valid.size() / 2)};
    for (const QByteArray& text : damaged) {
        // Each damaged text is written under a recovery- name so the next startRecovery finds it.
        fixtures::WriteFile(state.filePath("recovery-damaged.tessaro"), text);
        ScopedFakePlatform fake;
        auto later = session(*fake);
        ASSERT_EQ(fake->messages.size(), 1);
        EXPECT_TRUE(fake->messages[0].startsWith("Work that Tessaro kept when it last ended cannot be read ("))
            << fake->messages[0].toStdString();
        // The damaged file is kept under an unreadable- prefix, and the message names that new
        // name.
        EXPECT_TRUE(fake->messages[0].contains("unreadable-recovery-damaged.tessaro"));
        EXPECT_TRUE(QFile::exists(state.filePath("unreadable-recovery-damaged.tessaro")));
        // No file starting with recovery- remains, so the damaged work is not offered again.
        EXPECT_TRUE(files().filter(QRegularExpression("^recovery-")).isEmpty());
        // Removed here so each case starts with only its own damaged file.
        QFile::remove(state.filePath("unreadable-recovery-damaged.tessaro"));
        later->components().session.endRecovery();
    }
}

TEST_F(Recovery, AFolderWhereNothingCanBeWrittenIsSaidInTheWindow) {
    // A plain file stands where the store needs a folder, so blocked/tessaro can never be created.
    fixtures::WriteFile(state.filePath("blocked"), "a file where the folder should be");
    auto w = std::make_unique<WindowOverlay>();
    // The store is built directly, not through session(), so its path can lie beneath the blocking
    // file.
    w->startRecovery(std::make_unique<document::RecoveryStore>(state.filePath("blocked/tessaro")));
    // Lets queued work run before the message is counted.
    QApplication::processEvents();
    ASSERT_EQ(platform->messages.size(), 1);
    EXPECT_TRUE(platform->messages[0].startsWith("Tessaro cannot keep a recovery file in")) << platform->messages[0].toStdString();
    // When no recovery file can be kept, the session holds no store at all.
    EXPECT_EQ(w->components().session.recoveryStore(), nullptr);
}
