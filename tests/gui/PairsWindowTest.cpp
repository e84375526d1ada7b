/*
 * Tests mending a fit from the window. Mouse events replayed on the two canvases add, move and
 * delete pairs. The tests also leave pairs out of the fit, use the pairs table window, walk undo
 * and redo, place a partner that falls off the other canvas, and type extreme parameters. Click
 * and Drag send the same move, press, drag and release order the canvas handlers get from a real
 * pointer. PlaceFivePairs builds the pair set that most tests start from, and the PairsWindow
 * fixture opens the window before each test.
 */
#include "gui/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <cmath>

#include "fixtures/TestImages.h"
#include "geometry/BestFit.h"
#include "tools/PairsWindow.h"

// Mending a fit from the window: pairs left out, the pairs table, undo and redo, partners placed
// where the user can reach them, and parameters no drawing can choke on.

namespace {

void Click(WindowOverlay& w, int side, int x, int y) {
    // The move comes before the press, so the canvas sees the pointer over the spot as it would
    // with a real mouse. The press must be accepted for the click to count.
    w.CVbr_MouseMove(side, x, y);
    ASSERT_TRUE(w.CVbr_MouseDown(side, x, y));
    w.CVbr_MouseUp(side, x, y);
}

void Drag(WindowOverlay& w, int side, QPoint from, QPoint to) {
    w.CVbr_MouseMove(side, from.x(), from.y());
    ASSERT_TRUE(w.CVbr_MouseDown(side, from.x(), from.y()));
    // One step at the midpoint (integer division) gives the handler motion before the pointer
    // reaches the end.
    w.CVbr_MouseDrag(side, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    w.CVbr_MouseDrag(side, to.x(), to.y());
    w.CVbr_MouseUp(side, to.x(), to.y());
}

// Four pairs a rotation maps onto each other, and a fifth placed badly.
void PlaceFivePairs(WindowOverlay& w) {
    // Each click on the blue canvas creates a pair; its red partner's position is then read back
    // from the store.
    const QPoint blue[5] = {{40, 50}, {200, 60}, {60, 210}, {190, 200}, {128, 128}};
    for (QPoint p : blue) Click(w, 0, p.x(), p.y());
    // Drag each red partner to where a small turn puts it; the last one 30 pixels off.
    for (int k = 0; k < 5; ++k) {
        // A turn of 0.05 radians about the canvas centre (128, 128). x and y are the standard
        // rotation of the blue point about that centre.
        const double a = 0.05, cx = 128, cy = 128;
        const double x = cx + std::cos(a) * (blue[k].x() - cx) - std::sin(a) * (blue[k].y() - cy);
        const double y = cy + std::sin(a) * (blue[k].x() - cx) + std::cos(a) * (blue[k].y() - cy);
        // Stored coordinates are fractions of the canvas; × 256 turns them into pixels on a
        // 256-pixel canvas.
        const QPoint partner(static_cast<int>(w.Points.PointBRx[1][k] * 256), static_cast<int>(w.Points.PointBRy[1][k] * 256));
        // Only pair 4, the one at the centre, lands 30 pixels to the right of its turned position.
        Drag(w, 1, partner, QPoint(static_cast<int>(x) + (k == 4 ? 30 : 0), static_cast<int>(y)));
    }
}

// Anti-aliased rings: a pixel mostly of one colour.
bool Near(QRgb pixel, int r, int g, int b) {
    // Each channel may differ by up to 39 from the target, which lets an anti-aliased ring pixel
    // still count as its colour.
    return std::abs(qRed(pixel) - r) < 40 && std::abs(qGreen(pixel) - g) < 40 && std::abs(qBlue(pixel) - b) < 40;
}

QImage CanvasPixels(WindowOverlay& w, int side) {
    // Pending repaints are handled first, so the backing image shows the latest state.
    QApplication::processEvents();
    return w.CVbr[side]->backing();
}

}  // namespace

class PairsWindow : public WindowFixture {
protected:
    void SetUp() override { open(); }
};

TEST_F(PairsWindow, APairLeftOutStaysVisibleAndOutOfTheFit) {
    PlaceFivePairs(*window);
    // Parameters with all five pairs in the fit, kept to show that leaving one out changes them.
    const geometry::ParameterVector withAll = window->EFvalue;
    const QImage before = CanvasPixels(*window, 1);
    window->setPairUsed(4, false);
    // The fit now equals the fit of the four good pairs alone.
    geometry::AlignmentPairs four{std::span(window->Points.PointBRx[0]).first(4), std::span(window->Points.PointBRy[0]).first(4),
                                  std::span(window->Points.PointBRx[1]).first(4), std::span(window->Points.PointBRy[1]).first(4)};
    // Exact equality: the window must fit exactly the four used pairs' values, in the same order,
    // as a direct FitAlignment over them.
    EXPECT_EQ(window->EFvalue, geometry::FitAlignment(four).parameters);
    EXPECT_NE(window->EFvalue, withAll);
    // Still drawn, with thinner rings.
    const QImage after = CanvasPixels(*window, 1);
    const QPoint own(static_cast<int>(window->Points.PointBRx[1][4] * 256), static_cast<int>(window->Points.PointBRy[1][4] * 256));
    bool ring = false;
    // Scans 8 to 12 pixels above the red point for the ring's top edge.
    for (int dy = 8; dy <= 12; ++dy) {
        const QRgb p = after.pixel(own.x(), own.y() - dy);
        // Strong red with green equal to blue and well below red: a faint red blend over white,
        // not grey and not another colour.
        ring = ring || (qRed(p) > 200 && qRed(p) - qGreen(p) > 60 && qGreen(p) == qBlue(p));  // thin, anti-aliased red
    }
    EXPECT_TRUE(ring) << "the ring's top";
    EXPECT_NE(before, after);
    const analysis::FitReport report = window->fitReport();
    EXPECT_EQ(report.usedCount, 4);
    EXPECT_FALSE(report.pairs[4].used);
}

TEST_F(PairsWindow, UndoAndRedoWalkThroughEveryKindOfStep) {
    std::vector<interaction::PairSnapshot> states;
    // Records every piece of state an undo step must restore: the points, their states, the
    // parameters, the text of ST[12] and the component model.
    auto snapshot = [&] {
        return interaction::PairSnapshot{window->Points.PointBRx, window->Points.PointBRy, window->Points.states,
                                         window->EFvalue, window->ST[12]->text().toStdString(),
                                         window->components().model};
    };
    states.push_back(snapshot());
    Click(*window, 0, 50, 60);                       // add
    states.push_back(snapshot());
    Click(*window, 0, 150, 90);                      // add
    states.push_back(snapshot());
    Drag(*window, 1, {150, 90}, {160, 100});         // move
    states.push_back(snapshot());
    Click(*window, 0, 100, 200);                     // add
    states.push_back(snapshot());
    // x 300 lies beyond the 256-pixel canvas, so releasing there deletes the third pair.
    Drag(*window, 0, {100, 200}, {300, 200});        // dragged off the canvas: deleted
    states.push_back(snapshot());
    window->setPairUsed(0, false);                   // left out
    states.push_back(snapshot());
    window->deletePair(1);                           // deleted from the table
    states.push_back(snapshot());
    window->EF[0]->setText("7.5");                   // a typed parameter
    window->EFtimer_Action(0);
    states.push_back(snapshot());
    window->ClearAlignmentPoints();                  // cleared
    states.push_back(snapshot());
    // Three pairs added and one dragged away leaves two.
    ASSERT_EQ(states[5].x[0].size(), 2u) << "the drag off the canvas deleted the pair";

    // Undoes from the last state back to the first, comparing against each recorded snapshot in
    // turn.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        window->menus().choose("ToolsUndoPairChange");
        EXPECT_TRUE(snapshot() == states[i - 1]) << "undo to state " << i - 1;
    }
    // Called with no history left; the state must stay at the first snapshot.
    window->components().editing.undoStep();  // nothing more: nothing changes
    EXPECT_TRUE(snapshot() == states[0]);
    for (std::size_t i = 1; i < states.size(); ++i) {
        window->menus().choose("ToolsRedoPairChange");
        EXPECT_TRUE(snapshot() == states[i]) << "redo to state " << i;
    }
    // After the redos the typed parameter is back in its field as the user typed it.
    EXPECT_EQ(FieldTexts(*window)[0], "7.5");

    // New starts the history afresh.
    platform->dialogAnswer = framework::DialogButton::Affirmative;
    window->menus().choose("FileNewEraseAll");
    EXPECT_FALSE(window->components().editing.history().canUndo());
    EXPECT_FALSE(window->components().editing.history().canRedo());
}

TEST_F(PairsWindow, TheTableShowsTheFiguresAndActsOnThePairs) {
    PlaceFivePairs(*window);
    window->menus().choose("ToolsPairs");
    tools::PairsWindow* table = window->components().pairsWindow;
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->isVisible());
    ASSERT_EQ(table->model()->rowCount(), 5);
    EXPECT_TRUE(table->summaryText().startsWith("Pairs used: 5 of 5\nRMS residual: ")) << table->summaryText().toStdString();

    // Figures follow a dragged point live.
    const double before = table->model()->rows()[2].figures.residualCanvas;
    // The red point of pair 2, in pixels. It is pressed and dragged 20 pixels to the right, and
    // the residual must follow while the button is still down.
    const QPoint red(static_cast<int>(window->Points.PointBRx[1][2] * 256), static_cast<int>(window->Points.PointBRy[1][2] * 256));
    window->CVbr_MouseMove(1, red.x(), red.y());
    ASSERT_TRUE(window->CVbr_MouseDown(1, red.x(), red.y()));
    window->CVbr_MouseDrag(1, red.x() + 20, red.y());
    EXPECT_GT(table->model()->rows()[2].figures.residualCanvas, before + 10);
    window->CVbr_MouseUp(1, red.x(), red.y());

    // Selecting a row rings the pair on both canvases.
    const QImage plain = CanvasPixels(*window, 0);
    table->selectPair(3);
    EXPECT_EQ(window->components().editing.selected(), 3);
    EXPECT_NE(CanvasPixels(*window, 0), plain);
    const QPoint blue(static_cast<int>(window->Points.PointBRx[0][3] * 256), static_cast<int>(window->Points.PointBRy[0][3] * 256));
    // The selection ring passes 17 pixels above the blue point.
    EXPECT_TRUE(Near(CanvasPixels(*window, 0).pixel(blue.x(), blue.y() - 17), 0, 0, 0)) << "the black selection ring";

    // Unchecking "use in fit" in the table leaves the pair out.
    const QModelIndex use = table->model()->index(4, tools::PairsTableModel::Use);
    table->model()->setData(use, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(window->Points.state(4).used);
    EXPECT_TRUE(table->summaryText().startsWith("Pairs used: 4 of 5"));

    // Sorted by residual, largest first; copied as tab-separated text in that order.
    table->table()->sortByColumn(tools::PairsTableModel::ResidualCanvas, Qt::DescendingOrder);
    // Text rows follow the view's current sort order. Six lines are the header plus five pairs.
    QStringList lines = table->tableText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith("Pair\tUse in fit\tBlue x"));
    // Rows are numbered from 1, so "5" is pair index 4. It is unchecked above, hence "no".
    EXPECT_EQ(lines[1].split('\t')[0], "5");  // the badly placed pair
    EXPECT_EQ(lines[1].split('\t')[1], "no");
    table->table()->setFocus();
    QTest::keyClick(table->table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), table->tableText());

    // Delete removes the selected pair, and the fit follows.
    table->selectPair(0);
    QTest::keyClick(table->table(), Qt::Key_Delete);
    // upperBound is the last index, so 3 means four pairs remain. Undo brings back the fifth.
    EXPECT_EQ(window->Points.upperBound(), 3);
    EXPECT_EQ(table->model()->rowCount(), 4);
    window->components().editing.undoStep();
    EXPECT_EQ(window->Points.upperBound(), 4);
}

TEST_F(PairsWindow, APartnerOutsideTheOtherCanvasIsPlacedInsideAndFlagged) {
    // An offset of 300 sends the partner of a blue point off the red canvas.
    window->EF[geometry::OffsetV]->setText("300");
    window->EFtimer_Action(geometry::OffsetV);
    window->menus().choose("ImageAutoFit");  // off: the offset stays
    Click(*window, 0, 100, 100);
    // The partner is kept at the canvas's right edge, 1.0, and flagged as needing attention.
    EXPECT_DOUBLE_EQ(window->Points.PointBRx[1][0], 1.0);
    EXPECT_TRUE(window->Points.state(0).needsAttention());
    window->showPairsWindow();
    EXPECT_TRUE(tools::PairsTableModel::Text(window->components().pairsWindow->model()->rows()[0], tools::PairsTableModel::Note)
                    .startsWith("placed by Tessaro"));
    // An amber ring marks it on the red canvas until it is dragged.
    EXPECT_TRUE(Near(CanvasPixels(*window, 1).pixel(255, 100 - 14), 255, 140, 0));
    Drag(*window, 1, {255, 100}, {200, 100});
    EXPECT_FALSE(window->Points.state(0).needsAttention());
}

TEST_F(PairsWindow, HugeParametersNeverBreakDrawingInAnyMode) {
    // Each value typed into every field in turn; every mode exercised with the mouse.
    for (const char* value : {"1e12", "-1e308", "1e400"}) {
        for (int field : {geometry::OffsetV, geometry::BRotate, geometry::BScaleH, geometry::RScaleV, geometry::BSkewH}) {
            // Each round starts from reset parameters, so only one field holds the extreme value
            // at a time.
            window->ResetParameters();
            window->EF[field]->setText(value);
            window->EFtimer_Action(field);
            // All three tabs, both canvases: a press, a drag, a release, a move and the pointer
            // leaving the canvas.
            for (int mode = 0; mode < 3; ++mode) {
                window->TP->setCurrentIndex(mode);
                for (int side = 0; side < 2; ++side) {
                    window->CVbr_MouseMove(side, 60, 70);
                    window->CVbr_MouseDown(side, 60, 70);
                    window->CVbr_MouseDrag(side, 90, 120);
                    window->CVbr_MouseUp(side, 90, 120);
                    window->CVbr_MouseMove(side, 130, 40);
                    window->CVbr_MouseExit(side);
                }
                QApplication::processEvents();
            }
            // upperBound is inclusive. Every stored x must stay a finite, non-negative number
            // whatever was typed.
            for (int k = 0; k <= window->Points.upperBound(); ++k)
                for (int side = 0; side < 2; ++side) {
                    EXPECT_TRUE(std::isfinite(window->Points.PointBRx[side][k])) << value;
                    EXPECT_GE(window->Points.PointBRx[side][k], 0.0) << value;
                }
            // Clears pairs and both sides' lines, so the next round starts empty.
            window->ClearAlignmentPoints();
            window->ClearLines(0);
            window->ClearLines(1);
        }
    }
    // No message was shown to the user in any round.
    EXPECT_TRUE(platform->messages.isEmpty());
}

TEST_F(PairsWindow, ClearingThePairsShowsTheStandardPointerAtOnce) {
    Click(*window, 0, 100, 100);
    window->CVbr_MouseMove(0, 101, 100);
    // Hovering one pixel from a pair's point shows the open hand.
    ASSERT_EQ(window->CVbr[0]->cursor().shape(), Qt::OpenHandCursor);
    window->menus().choose("EditClearAlignmentPoints");
    // The pointer changes when the pairs are cleared, without waiting for another mouse move.
    EXPECT_EQ(window->CVbr[0]->cursor().shape(), Qt::ArrowCursor);
}

// Every figure of the table (pixels, residuals, the matrix and its words) follows every change
// that moves it, at once: what a table opened afresh would show.
TEST_F(PairsWindow, TheTableFollowsImagesDisplaySizeTurnsAndMirrors) {
    QTemporaryDir dir;
    const QString blue = dir.filePath("blue.png"), red = dir.filePath("red.png"), other = dir.filePath("other.png");
    // Three images of different sizes and shapes, so every image change moves the pixel figures.
    fixtures::WriteFile(blue, fixtures::Encode(fixtures::Gradient(300, 200), "png"));
    fixtures::WriteFile(red, fixtures::Encode(fixtures::Gradient(160, 240), "png"));
    fixtures::WriteFile(other, fixtures::Encode(fixtures::Gradient(500, 100), "png"));
    window->openImageFiles(0, {blue});
    window->openImageFiles(1, {red});
    PlaceFivePairs(*window);
    window->menus().choose("ToolsPairs");
    tools::PairsWindow* table = window->components().pairsWindow;
    ASSERT_NE(table, nullptr);

    auto shown = [&] {
        // Every figure the table shows, at 12 significant digits, so that any difference is
        // caught.
        QStringList text{table->summaryText(), table->matrixText()};
        for (const tools::PairRow& row : table->model()->rows())
            text << QString::number(row.blueX, 'g', 12) + " " + QString::number(row.redX, 'g', 12) + " " +
                        QString::number(row.redY, 'g', 12) + " " + QString::number(row.figures.residualCanvas, 'g', 12) +
                        " " + QString::number(row.figures.residualImage, 'g', 12);
        return text;
    };
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool moves = true;  // a mirror keeps the pairs where they are on the canvas, and every figure
    };
    const Change changes[] = {
        {"another red image opened", [&] { window->openImageFiles(1, {other}); }},
        {"the first red image picked again",
         [&] {
             // The change handler is called directly after picking the first entry.
             window->POPbr[1]->setCurrentIndex(0);
             window->POPbr_Change(1);
         }},
        {"display size 512", [&] { window->ResizeWindow(512); }},
        {"the red image turned", [&] { window->RotateMirrorMenu(1, 90); }},
        {"the blue image mirrored", [&] { window->RotateMirrorMenu(0, 1); }, false},
        {"the blue image turned", [&] { window->RotateMirrorMenu(0, 270); }},
        {"parameters reset", [&] { window->ResetParameters(); }},
    };
    // For each change, the live table must equal a freshly computed one. When the change moves the
    // figures, it must also differ from before, so the comparison cannot pass with both stale.
    for (const Change& change : changes) {
        const QStringList before = shown();
        change.apply();
        const QStringList live = shown();
        window->showPairsWindow();  // computes everything afresh
        EXPECT_EQ(live, shown()) << change.name;
        if (change.moves) {
            EXPECT_NE(live, before) << change.name;
        }
    }
}

// The table opens wide enough for all its columns, the notes' column included.
TEST_F(PairsWindow, TheTableOpensWideEnoughForEveryColumn) {
    // Removes any stored window geometry, so the table opens at the size it works out for itself.
    QSettings().remove("tools/pairsWindowGeometry");
    PlaceFivePairs(*window);
    window->menus().choose("ToolsPairs");
    tools::PairsWindow* table = window->components().pairsWindow;
    QApplication::processEvents();
    const QHeaderView* header = table->table()->horizontalHeader();
    int columns = 0;
    // Sums the widths of every column before the notes' column. What is left of the viewport is
    // the notes' room.
    for (int c = 0; c < tools::PairsTableModel::Note; ++c) columns += header->sectionSize(c);
    const int noteRoom = table->table()->viewport()->width() - columns;
    const int noteWidth = table->table()->fontMetrics().horizontalAdvance(tools::PairsTableModel::WidestNote);
    const int screen = table->screen()->availableGeometry().width();
    // Either there is room for the widest note, or the window was capped at the screen's width.
    if (table->width() < screen) EXPECT_GE(noteRoom, noteWidth) << "window " << table->width();
    else EXPECT_EQ(table->width(), screen) << "columns wider than the screen: as wide as the screen";
}

TEST_F(PairsWindow, TheSlowFiguresComeAsideAndTheNewestAreShown) {
    PlaceFivePairs(*window);
    window->menus().choose("ToolsPairs");
    tools::PairsWindow* table = window->components().pairsWindow;
    // A drag: many changes in a row, each asking for the figures again.
    const QPoint red(static_cast<int>(window->Points.PointBRx[1][4] * 256), static_cast<int>(window->Points.PointBRy[1][4] * 256));
    window->CVbr_MouseMove(1, red.x(), red.y());
    ASSERT_TRUE(window->CVbr_MouseDown(1, red.x(), red.y()));
    // Twelve steps of 2 pixels end 24 pixels to the left, where the release happens.
    for (int step = 1; step <= 12; ++step) window->CVbr_MouseDrag(1, red.x() - 2 * step, red.y());
    window->CVbr_MouseUp(1, red.x() - 24, red.y());
    // Waits for the figures computed in the background, then lets their answer reach the table.
    window->components().figures.waitUntilAnswered();
    QApplication::processEvents();
    // What the table shows is what the pairs as they are now give.
    const analysis::FitReport now = window->fitReport(true);
    for (int k = 0; k < 5; ++k) {
        // Every pair's leave-one-out figure must match a report computed now from the final
        // positions, not one from an earlier drag step.
        EXPECT_DOUBLE_EQ(table->model()->rows()[k].figures.leaveOneOutCanvas, now.pairs[k].leaveOneOutCanvas) << k;
        EXPECT_EQ(table->model()->rows()[k].figures.suspect, now.pairs[k].suspect) << k;
    }
    EXPECT_TRUE(table->summaryText().contains("Leave-one-out RMS by model")) << table->summaryText().toStdString();
}
