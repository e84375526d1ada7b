/*
 * Tests Suggest Pairs through the whole window. The fixture paints a textured blue image and draws
 * it through the fixed projective map `seen` into a white red image. It saves both and opens one
 * on each side, so every true match is known. Each test starts a run, which works aside while the
 * suggestions object reports busy, and pumps events until it ends. It then checks the list, the
 * table, the status text, the pairs and the undo steps that follow. Accept, reject, keep and
 * cancel are driven by calling the suggestions window's handlers directly.
 */
#include "gui/WindowFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTest>
#include <functional>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <random>

#include "geometry/PreciseFit.h"
#include "render/Rotation.h"
#include "tools/SuggestionsWindow.h"

// Tools › Suggest Pairs in the window: worked out aside, listed and drawn, accepted as pairs in
// one undo step, rejected, cancelled, and the reason said when nothing matches.

namespace {

// Discs and squares of many greys: detail for the features.
QImage Texture(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    std::mt19937 random(seed);
    // The distributions are inclusive, so centres may fall on the far edge and shapes there are
    // clipped; radii run from 3 to 14 pixels.
    std::uniform_int_distribution<int> grey(0, 255), x(0, width), y(0, height), r(3, 14);
    // For 600 × 450 this draws 300 shapes; the fixed seed makes equal seeds give equal images, so
    // runs repeat exactly.
    for (int k = 0; k < width * height / 900; ++k) {
        p.setBrush(QColor(grey(random), grey(random), grey(random)));
        const int cx = x(random), cy = y(random), radius = r(random);
        // Odd k draws discs and even k draws squares of side 2·radius on the same centre, so the
        // two kinds alternate.
        if (k % 2) p.drawEllipse(QPoint(cx, cy), radius, radius);
        else p.drawRect(cx - radius, cy - radius, 2 * radius, 2 * radius);
    }
    return image;
}

class SuggestPairs : public WindowFixture {
protected:
    // Each call builds a new window through open(), so a test can call SetUp again to start over
    // with the same two images.
    void SetUp() override {
        open();
        blue = Texture(600, 450, 3);
        QImage red(600, 450, QImage::Format_RGB32);
        // Red starts white, so any part of it that the drawn blue does not reach stays white.
        red.fill(Qt::white);
        {
            QPainter p(&red);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // This is the map the suggestions are checked against: a blue pixel mapped by `seen`
            // is where the same detail lies in red.
            p.setTransform(seen);
            p.drawImage(0, 0, blue);
        }
        blue.save(dir.filePath("blue.png"));
        red.save(dir.filePath("red.png"));
        // Side 0 is the blue canvas and side 1 the red one.
        window->openImageFiles(0, {dir.filePath("blue.png")});
        window->openImageFiles(1, {dir.filePath("red.png")});
    }
    tools::SuggestionsWindow* list() const { return window->components().suggestionsWindow; }
    std::size_t suggested() const { return window->components().suggestions.list().size(); }
    // The count is the highest pair index plus one.
    int pairs() const { return window->Points.upperBound() + 1; }
    // Until the work aside has ended and its result is shown.
    void waitForSuggestions() {
        // The 50 ms wait keeps the loop from spinning while the work aside has nothing to deliver.
        // The last processEvents call delivers whatever was posted as the work ended.
        while (window->components().suggestions.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    QImage blue;
    // The arguments are m11 to m33 in QTransform's order: m13 = 0.0002 and m23 = 0.0001 make the
    // map projective, and (15, 8) is its translation.
    QTransform seen{1.02, 0.03, 0.0002, -0.04, 0.98, 0.0001, 15, 8, 1};
};

}  // namespace

TEST_F(SuggestPairs, AreListedDrawnAndAcceptedAsPairsInOneStepEach) {
    window->menus().choose("ToolsSuggestPairs");
    waitForSuggestions();
    ASSERT_TRUE(list());
    // The status is printed on failure, so a short list shows the window's own reason.
    ASSERT_GE(suggested(), 20u) << list()->status().toStdString();
    EXPECT_TRUE(list()->status().contains("pairs suggested, best first.")) << list()->status().toStdString();
    EXPECT_EQ(list()->table()->rowCount(), static_cast<int>(suggested()));
    // On the true map, to a fraction of a red pixel.
    const geometry::ImageFrame frame{600, 450};
    for (const matching::Suggestion& s : window->components().suggestions.list()) {
        const QPointF truth = seen.map(QPointF(frame.pixelX(s.blueX), frame.pixelY(s.blueY)));
        EXPECT_LT(std::hypot(truth.x() - frame.pixelX(s.redX), truth.y() - frame.pixelY(s.redY)), 1.0);
    }
    // Drawn on both canvases, in teal.
    QImage surface(256, 256, QImage::Format_RGB32);
    framework::Graphics g(&surface);
    // Only side 1 is painted here; more than 50 pixels of exactly this colour on a 256 × 256
    // surface count as the suggestions being drawn.
    window->CVbr_Paint(1, g);
    int teal = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) teal += surface.pixel(x, y) == qRgb(0, 150, 160);
    EXPECT_GT(teal, 50);

    const std::size_t before = suggested();
    // Accepting rows 0 to 2 makes three pairs and takes them off the list; the non-empty fit line
    // ST[12] shows that the fit ran.
    list()->onAccept({0, 1, 2});
    EXPECT_EQ(pairs(), 3);
    EXPECT_EQ(suggested(), before - 3);
    EXPECT_FALSE(window->ST[12]->text().isEmpty()) << "fitted, as after a release";
    // A rejection only shortens the list; the pair count stays at 3.
    list()->onReject({0});
    EXPECT_EQ(suggested(), before - 4);
    EXPECT_EQ(pairs(), 3);
    // Accept all turns the remaining before − 4 suggestions into pairs, giving 3 + before − 4 =
    // before − 1. For example, 30 suggested gives 29 pairs.
    list()->onAcceptAll();
    EXPECT_EQ(pairs(), static_cast<int>(before - 1));
    EXPECT_EQ(suggested(), 0u);
    // Each accept one step.
    window->components().editing.undoStep();
    EXPECT_EQ(pairs(), 3);
    window->components().editing.undoStep();
    EXPECT_EQ(pairs(), 0);
}

TEST_F(SuggestPairs, KeepingTheBestAndRejectingAllLeaveThePairsAloneAndCanBeUndone) {
    window->suggestPairs();
    waitForSuggestions();
    const std::size_t all = suggested();
    // At least 60 are needed so that keeping 50 really shortens the list.
    ASSERT_GE(all, 60u);
    // "50" typed: taken once confirmed, not as 5 on the way.
    QSpinBox* keep = list()->keep();
    keep->setFocus();
    keep->selectAll();
    QTest::keyClicks(keep, "50");
    EXPECT_EQ(suggested(), all);
    // Return confirms the value and trims the list to its best 50.
    QTest::keyClick(keep, Qt::Key_Return);
    EXPECT_EQ(suggested(), 50u);
    // Rejecting all empties the list but touches no pairs.
    list()->onRejectAll();
    EXPECT_EQ(suggested(), 0u);
    EXPECT_EQ(pairs(), 0);
    EXPECT_EQ(list()->status(), "No suggestions left.");
    // Each rejection undone in turn.
    list()->onUndoReject();
    EXPECT_EQ(suggested(), 50u);
    list()->onUndoReject();
    EXPECT_EQ(suggested(), all);
    EXPECT_EQ(list()->table()->rowCount(), static_cast<int>(all));
}

TEST_F(SuggestPairs, AreClearedWhenTheImagesTheyWereMadeFromChange) {
    // Each change of what a canvas shows, after a run and during one.
    const std::function<void()> changes[] = {
        [&] { window->RotateMirrorMenu(1, render::RotateRight90); },
        [&] { window->openImageFiles(1, {dir.filePath("other.png")}); },
        [&] { window->ClearImages(0); },
    };
    // other.png is written before the loop because the second change opens it; seed 77 makes it
    // unlike blue.
    Texture(600, 450, 77).save(dir.filePath("other.png"));
    for (const auto& change : changes) {
        // A fresh window for each change keeps an earlier change from carrying over into the next
        // case.
        SetUp();
        window->suggestPairs();
        waitForSuggestions();
        ASSERT_GT(suggested(), 0u);
        change();
        EXPECT_EQ(suggested(), 0u);
        EXPECT_EQ(list()->table()->rowCount(), 0);
        EXPECT_TRUE(list()->status().startsWith("The images changed")) << list()->status().toStdString();

        SetUp();
        window->suggestPairs();
        // Here the change lands while the run is busy, so the result that arrives afterwards must
        // be discarded and the list must stay empty.
        change();  // while it runs
        waitForSuggestions();
        EXPECT_EQ(suggested(), 0u);
        EXPECT_TRUE(list()->status().startsWith("The images changed")) << list()->status().toStdString();
    }
}

TEST_F(SuggestPairs, SayWhyWhenNothingMatchesAndNeedBothImages) {
    // A uniform grey image has no features, so the run ends with nothing and its status names the
    // reason.
    QImage plain(600, 450, QImage::Format_RGB32);
    plain.fill(QColor(200, 200, 200));
    plain.save(dir.filePath("plain.png"));
    window->openImageFiles(1, {dir.filePath("plain.png")});
    window->suggestPairs();
    waitForSuggestions();
    EXPECT_EQ(suggested(), 0u);
    EXPECT_TRUE(list()->status().startsWith("No consistent pairs found: too few features")) << list()->status().toStdString();

    // With the red side cleared the run refuses at once: the message is already there without
    // waiting.
    window->ClearImages(1);
    window->suggestPairs();
    ASSERT_EQ(platform->messages.size(), 1);
    EXPECT_EQ(platform->messages[0], "Suggest Pairs needs an image on both sides.");
}

TEST_F(SuggestPairs, ACancelChangesNothingAndKeepsTheListBefore) {
    window->suggestPairs();
    waitForSuggestions();
    const std::size_t before = suggested();
    ASSERT_GT(before, 0u);
    // Cancelled once the work is under way (its progress past the start).
    window->suggestPairs();
    // The 5 ms waits end once the progress bar leaves 0 or the run finishes, so the cancel arrives
    // during the work rather than before it.
    while (window->components().suggestions.busy() && list()->findChild<QProgressBar*>()->value() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    list()->onCancel();
    waitForSuggestions();
    // After the cancel, the earlier list and table are kept unchanged, and no pairs are added.
    EXPECT_EQ(suggested(), before);
    EXPECT_EQ(list()->table()->rowCount(), static_cast<int>(before));
    EXPECT_EQ(pairs(), 0);
    EXPECT_EQ(list()->status(), "Cancelled.");
}

TEST_F(SuggestPairs, AcceptedWithTheTwelveParametersAreFittedToTheirOptimum) {
    // The precise-fit item must be off before accepting.
    ASSERT_FALSE(window->menus().checked("ToolsPreciseFit"));
    window->suggestPairs();
    waitForSuggestions();
    ASSERT_GE(suggested(), 20u);
    list()->onAcceptAll();
    const interaction::UsedPairs used = window->Points.usedPairs();
    // PolishFit gives a reference from the same used pairs and the window's parameters.
    const geometry::ParameterVector optimum = geometry::PolishFit(used.view(), window->EFvalue);
    auto rms = [&](const geometry::ParameterVector& p) {
        double sum = 0;
        const geometry::AlignmentPairs pairs = used.view();
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            double x = pairs.blueX[i], y = pairs.blueY[i];
            geometry::MappingOf(p)->map(x, y, 0);
            sum += (x - pairs.redX[i]) * (x - pairs.redX[i]) + (y - pairs.redY[i]) * (y - pairs.redY[i]);
        }
        // The pair coordinates are scaled by 600, the red image's width, to read as its pixels; a
        // scaled RMS of 0.5 means half a pixel.
        return std::sqrt(sum / pairs.size()) * 600;  // red image pixels
    };
    // The window's parameters must come within 0.01 pixel of the reference.
    EXPECT_LT(rms(window->EFvalue), rms(optimum) + 0.01);
}

TEST_F(SuggestPairs, AreTheSameWhetherTheOriginalPixelsWereReadWhenTheRunStartedOrNot) {
    // The first run starts the read of the original pixels (and waits for it aside); the second
    // starts once they are read.
    window->suggestPairs();
    waitForSuggestions();
    const std::vector<matching::Suggestion> first(window->components().suggestions.list().begin(),
                                                  window->components().suggestions.list().end());
    ASSERT_GE(first.size(), 20u);
    // This makes the second run start only once the original pixels are already read.
    window->waitForOriginalPixels();
    window->suggestPairs();
    waitForSuggestions();
    ASSERT_EQ(suggested(), first.size());
    std::size_t k = 0;
    // Red coordinates are compared exactly, in list order, so the two runs must agree in both
    // matches and ranking.
    for (const matching::Suggestion& s : window->components().suggestions.list()) {
        EXPECT_EQ(s.redX, first[k].redX) << k;
        EXPECT_EQ(s.redY, first[k].redY) << k;
        ++k;
    }
}
