/*
 * Tests how the window loads, lists, clears, turns and mirrors images on its two canvases. The
 * fixture writes PNG files into a temporary directory only when they are missing and drops them on
 * a side with CVbr_DropObject. It then reads back that side's popup rows, image count and composed
 * background pixels. RotatePic is checked pixel by pixel and in composition, including its message
 * for an unsupported code. Refusals of bad files must be reported once, after the drop.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include "fixtures/TestImages.h"
#include "gui/WindowFixture.h"
#include "render/Rotation.h"

namespace {

class WindowImages : public WindowFixture {
protected:
    // Writes PNG files with the given names and drops them, in that order, on a canvas.
    void drop(int side, const QStringList& names, const QImage& image = fixtures::ThreeByTwo()) {
        std::vector<framework::DropItem> items;
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            // A file written earlier keeps its first contents, so dropping the same name again
            // reuses that image.
            if (!QFile::exists(path)) fixtures::WriteFile(path, fixtures::Encode(image, "PNG"));
            items.push_back({true, path});
        }
        window->CVbr_DropObject(side, items);
    }
    QStringList rows(int side) const {
        QStringList names;
        // The rows are the side's popup items, in their listed order.
        for (int i = 0; i < window->POPbr[side]->count(); ++i) names << window->POPbr[side]->itemText(i);
        return names;
    }
    // Reads the side's composed background picture, not a fresh paint.
    QRgb background(int side, int x, int y) const { return window->CVbackground[side].image().pixel(x, y); }

    QTemporaryDir dir;
};

// Converts to RGB32 so that QImage equality, which also compares formats, compares pixels.
QImage PixelsOf(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

}  // namespace

TEST_F(WindowImages, DropsLoadInNameOrderAndShowTheLast) {
    open();
    // Dropped as b, a, c, the files load sorted by name and the last one is shown (index 2).
    drop(1, {"b.png", "a.png", "c.png"});
    EXPECT_EQ(rows(1), (QStringList{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(window->BRpcount[1], 3);
    EXPECT_EQ(window->POPbr[1]->currentIndex(), 2);
    EXPECT_EQ(window->BRpcount[0], 0);  // the other side is untouched
    EXPECT_TRUE(rows(0).isEmpty());
    // The shown image fills the square: a 3 x 2 image at 256 covers rows 43 to 213.
    EXPECT_EQ(background(1, 10, 60), qRgb(255, 0, 0));
    EXPECT_EQ(background(1, 128, 20), qRgb(255, 255, 255));

    drop(1, {"d.png"}, fixtures::Quadrants(4, 4));  // appended after the others
    EXPECT_EQ(rows(1), (QStringList{"a.png", "b.png", "c.png", "d.png"}));
    EXPECT_EQ(window->BRpcount[1], 4);
    // Both sides' image lists have the same size even though only side 1 holds images.
    EXPECT_EQ(window->BRpictures[0].size(), window->BRpictures[1].size());
    window->POPbr[1]->setCurrentIndex(0);  // an earlier image can still be chosen
    // POPbr_Change is called after setting the index to show the first image again.
    window->POPbr_Change(1);
    EXPECT_EQ(background(1, 10, 60), qRgb(255, 0, 0));
}

TEST_F(WindowImages, BadFilesOfADropAreNamedOnceAndTheGoodOnesLoad) {
    open();
    fixtures::WriteFile(dir.filePath("notes.png"), "plain text");
    fixtures::WriteFile(dir.filePath("zz.jpg"), QByteArray("\xFF\xD8\xFF\xE0", 4));
    std::vector<framework::DropItem> items{{true, dir.filePath("notes.png")}, {false, {}},
                                           {true, dir.filePath("zz.jpg")}};
    window->CVbr_DropObject(0, items);
    EXPECT_TRUE(platform->messages.isEmpty()) << "the message waits until the drop has ended";
    // The message is posted after the drop ends; pumping events delivers it, and a later good drop
    // still loads.
    QApplication::processEvents();
    drop(0, {"good.png"});
    EXPECT_EQ(rows(0), QStringList{"good.png"});
    ASSERT_EQ(platform->messages.size(), 1);
    EXPECT_TRUE(platform->messages[0].startsWith("These files could not be opened:"));
    EXPECT_TRUE(platform->messages[0].contains("notes.png: "));
    EXPECT_TRUE(platform->messages[0].contains("zz.jpg: "));
}

TEST_F(WindowImages, ClearImagesEmptiesASideAndRecomposesIt) {
    open();
    drop(0, {"a.png"});
    // Moving the twelve parameters' first value to 10 brings the other canvas's outline into view.
    window->EFvalue[0] = 10;  // move the outline into view
    window->ClearImages(0);
    EXPECT_EQ(window->BRpcount[0], 0);
    EXPECT_EQ(window->POPbr[0]->count(), 0);
    EXPECT_EQ(background(0, 128, 60), qRgb(255, 255, 255));
    // The red square, 0.1 further left in blue coordinates, shows its right edge in grey.
    EXPECT_EQ(background(0, 230, 128), qRgb(153, 153, 153));
    window->ClearImages(0);  // on an empty side: still empty, still composed
    EXPECT_EQ(window->BRpcount[0], 0);
    // Clear All Images also empties side 1.
    window->menus().choose("EditClearAllImages");
    EXPECT_EQ(window->BRpcount[1], 0);
}

TEST_F(WindowImages, OutlineIsHiddenUnderTheIdentityAndGreyOrWhiteOtherwise) {
    open();
    // With no images under the identity, both canvases are entirely white, so the outline is
    // hidden.
    for (int side = 0; side < 2; ++side) {
        const QImage& picture = window->CVbackground[side].image();
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) ASSERT_EQ(picture.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    }
    drop(1, {"a.png"}, fixtures::Quadrants(8, 8));
    window->EF[0]->setText("10");
    // The timer action applies the typed text as if the edit had settled.
    window->EFtimer_Action(0);
    // The red canvas shows the blue square 0.1 further right: its left edge, white over the
    // image, at 25.6 - 1 pixels; the empty blue canvas shows the red square's right edge in grey.
    EXPECT_EQ(background(1, 24, 200), qRgb(255, 255, 255));
    // The column just left of the white edge is image.
    EXPECT_NE(background(1, 23, 200), qRgb(255, 255, 255));
    EXPECT_EQ(background(0, 230, 200), qRgb(153, 153, 153));
}

TEST_F(WindowImages, RotatePicPutsEveryPixelWhereItsCodeSays) {
    open();
    const framework::Picture source(fixtures::Gradient(3, 2));
    struct Case {
        int code, width, height;
        std::function<QPoint(int, int)> target;
    };
    // 90 and 270 swap width and height, 180 keeps them, 1 mirrors left to right and 2 top to
    // bottom. For example, under 90 the pixel (x, y) goes to (1 − y, x), so (0, 0) goes to (1, 0).
    const Case cases[] = {
        {90, 2, 3, [](int x, int y) { return QPoint(2 - 1 - y, x); }},
        {270, 2, 3, [](int x, int y) { return QPoint(y, 3 - 1 - x); }},
        {180, 3, 2, [](int x, int y) { return QPoint(3 - 1 - x, 2 - 1 - y); }},
        {1, 3, 2, [](int x, int y) { return QPoint(3 - 1 - x, y); }},
        {2, 3, 2, [](int x, int y) { return QPoint(x, 2 - 1 - y); }},
    };
    for (const Case& c : cases) {
        const framework::Picture turned = window->RotatePic(source, c.code);
        ASSERT_EQ(turned.width(), c.width) << c.code;
        ASSERT_EQ(turned.height(), c.height) << c.code;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const QPoint t = c.target(x, y);
                EXPECT_EQ(turned.pixel(t.x(), t.y()), source.pixel(x, y)) << c.code << " " << x << "," << y;
            }
    }
    // The top-right pixel after a right turn is the top-left one before it.
    EXPECT_EQ(window->RotatePic(source, 90).pixel(1, 0), source.pixel(0, 0));
    // Supported codes raise no message.
    EXPECT_TRUE(platform->messages.isEmpty());
}

TEST_F(WindowImages, TurnsComposeBackToTheStart) {
    open();
    const QImage start = fixtures::Gradient(37, 23);
    // Each code is applied in order, starting from a fresh picture of `start`.
    auto apply = [&](std::initializer_list<int> codes) {
        framework::Picture p(start);
        for (int code : codes) p = window->RotatePic(p, code);
        return PixelsOf(p.image());
    };
    // Four quarter turns, a turn and its reverse, and each mirror or half turn done twice all
    // return the start; two quarter turns equal one half turn.
    EXPECT_EQ(apply({90, 90, 90, 90}), start);
    EXPECT_EQ(apply({90, 270}), start);
    EXPECT_EQ(apply({1, 1}), start);
    EXPECT_EQ(apply({180, 180}), start);
    EXPECT_EQ(apply({2, 2}), start);
    EXPECT_EQ(apply({90, 90}), apply({180}));
}

TEST_F(WindowImages, UnsupportedCodeIsReportedAndReturnsThePictureUnchanged) {
    open();
    const framework::Picture source(fixtures::Gradient(3, 2));
    // 45 is not a supported code: one message, and the pixels come back unchanged.
    const framework::Picture same = window->RotatePic(source, 45);
    EXPECT_EQ(platform->messages, QStringList{"Cannot rotate arbitrary angle."});
    EXPECT_EQ(same.image(), source.image());
}

TEST_F(WindowImages, MenuTurnsEveryImageOfTheSideOnly) {
    open();
    drop(0, {"a.png", "b.png"}, fixtures::Gradient(3, 2));
    drop(1, {"r.png"}, fixtures::Gradient(3, 2));
    // Every image on side 0 turns from 3 × 2 to 2 × 3, along with its recorded size. Side 1 keeps
    // width 3, and the rows and the current index stay as they were.
    window->menus().choose("AdjBlueRotateR90");
    for (int k = 0; k < 2; ++k) {
        const render::KeptImage& image = window->BRpictures[0][k];
        EXPECT_EQ(image.picture.width(), 2);
        EXPECT_EQ(image.picture.height(), 3);
        EXPECT_EQ(image.width, 2);  // the image's own size turns with it
        EXPECT_EQ(image.height, 3);
    }
    EXPECT_EQ(window->BRpictures[1][0].width, 3);
    EXPECT_EQ(rows(0), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(window->POPbr[0]->currentIndex(), 1);
    // After the mirror, red's pixel (0, 0) is the source's (2, 0).
    window->menus().choose("AdjRedMirrorHor");
    EXPECT_EQ(window->BRpictures[1][0].picture.pixel(0, 0), framework::Picture(fixtures::Gradient(3, 2)).pixel(2, 0));

    // Clearing leaves slot 0 holding a null picture.
    window->ClearImages(1);
    EXPECT_TRUE(window->BRpictures[1][0].picture.isNull()) << "clearing gives the memory back";
    // On an empty side the turn only recomposes, and the count stays 0.
    window->RotateMirrorMenu(1, 90);  // no images: only recomposed
    EXPECT_EQ(window->BRpcount[1], 0);
}

TEST_F(WindowImages, ARefusalOfManyFilesListsTheFirstTen) {
    open();
    std::vector<framework::DropItem> items;
    // Thirty-eight bad files named bad00 to bad37, the index zero-padded to two digits.
    for (int i = 0; i < 38; ++i) {
        const QString path = dir.filePath(QStringLiteral("bad%1.png").arg(i, 2, 10, QChar('0')));
        fixtures::WriteFile(path, "not a picture");
        items.push_back({true, path});
    }
    window->CVbr_DropObject(1, items);
    QApplication::processEvents();
    ASSERT_EQ(platform->messages.size(), 1);
    const QStringList lines = platform->messages[0].split('\n');
    // Two lines before the list, ten named files, then one line for the remaining 38 − 10 = 28.
    EXPECT_EQ(lines.size(), 2 + 10 + 1);
    EXPECT_TRUE(lines[2].startsWith("bad00.png: "));
    EXPECT_TRUE(lines[11].startsWith("bad09.png: "));
    EXPECT_EQ(lines.last(), "and 28 more");
}

TEST_F(WindowImages, AnImageThinnerThanAPixelStillShowsAsALine) {
    open();
    // At width 256 this image would be 256·10/20000 = 0.128 pixel tall. Row 128 must still be red
    // and row 126 white, so the image is drawn at least one pixel high.
    QImage thin(20000, 10, QImage::Format_RGB32);
    thin.fill(qRgb(255, 0, 0));
    drop(0, {"thin.png"}, thin);
    ASSERT_EQ(window->BRpcount[0], 1);
    EXPECT_EQ(window->BRpictures[0][0].width, 20000);  // placed by its own size
    EXPECT_EQ(window->BRpictures[0][0].height, 10);
    EXPECT_EQ(background(0, 100, 128), qRgb(255, 0, 0));
    EXPECT_EQ(background(0, 100, 126), qRgb(255, 255, 255));
}
