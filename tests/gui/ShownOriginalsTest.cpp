#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "fullres/ShownOriginals.h"

// The original pixels of the images shown, without a window: opened on first use, read aside,
// the same while a side shows the same image, refused when unreadable or of another size.

namespace {

class ShownOriginals : public testing::Test {
protected:
    void SetUp() override {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(qRgb(10, 120, 230));
        ASSERT_TRUE(image.save(dir.filePath("a.png")));
        image.fill(qRgb(200, 20, 40));
        ASSERT_TRUE(image.save(dir.filePath("b.png")));
    }
    QString path(const char* name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    int opened = 0;
    fullres::ShownOriginals originals{[this](const QString& file, const geometry::Orientation& orientation) {
        ++opened;
        QString error;
        return fullres::OriginalPixels::Open(file, orientation, error);
    }};
};

}  // namespace

TEST_F(ShownOriginals, OpensOnFirstUseReadsAsideAndKeepsWhatIsShown) {
    bool started = false;
    auto a = originals.of(0, path("a.png"), {}, 300, 200, &started);
    ASSERT_TRUE(a);
    EXPECT_TRUE(started);
    EXPECT_EQ(originals.of(0, path("a.png"), {}, 300, 200, &started), a) << "the same while it stays shown";
    EXPECT_FALSE(started);
    EXPECT_EQ(opened, 1);
    originals.wait();
    EXPECT_TRUE(a->ready());
    EXPECT_FALSE(originals.reading());
    EXPECT_EQ(a->region(QRect(5, 5, 1, 1)).pixel(0, 0), qRgb(10, 120, 230));

    // Another image on the side, then the first turned: each opened anew.
    auto b = originals.of(0, path("b.png"), {}, 300, 200);
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    auto turned = originals.of(0, path("b.png"), geometry::Orientation{1, false}, 200, 300);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width(), 200);
    EXPECT_EQ(opened, 3);
    // The other side is its own.
    EXPECT_TRUE(originals.of(1, path("a.png"), {}, 300, 200));
    originals.wait();
    EXPECT_EQ(turned->region(QRect(0, 0, 1, 1)).pixel(0, 0), qRgb(200, 20, 40));
}

TEST_F(ShownOriginals, RefusesWhatCannotBeReadOrIsNotTheSizeShown) {
    EXPECT_FALSE(originals.of(0, path("none.png"), {}, 300, 200));
    EXPECT_TRUE(originals.failed(0));
    EXPECT_FALSE(originals.of(1, path("a.png"), {}, 301, 200)) << "pixels of another size put points wrong";
    EXPECT_TRUE(originals.failed(1));
    EXPECT_TRUE(originals.of(1, path("b.png"), {}, 300, 200)) << "another image shown reads again";
    EXPECT_FALSE(originals.failed(1));
}
