#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <sys/stat.h>
#include <QTemporaryDir>
#include <functional>

#include "fixtures/PictWriter.h"
#include "fixtures/TestImages.h"
#include "gui/QtPrinters.h"
#include "render/BmpReduced.h"
#include "render/GifReduced.h"
#include "render/ImageLoader.h"
#include "render/PictDecoder.h"

namespace {

class ImageFiles : public testing::Test {
protected:
    QString write(const QString& name, const QByteArray& data) {
        const QString path = dir.filePath(name);
        fixtures::WriteFile(path, data);
        return path;
    }
    QTemporaryDir dir;
};

// Pixels that differ from the expected ones, as "x,y" (empty when they all match).
QStringList Differences(const QImage& actual, const QImage& expected, int tolerance = 0) {
    QStringList differences;
    if (actual.size() != expected.size()) return {QStringLiteral("size %1x%2").arg(actual.width()).arg(actual.height())};
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(e)) > tolerance || std::abs(qGreen(a) - qGreen(e)) > tolerance ||
                std::abs(qBlue(a) - qBlue(e)) > tolerance)
                differences << QStringLiteral("%1,%2").arg(x).arg(y);
        }
    return differences;
}

// Like Differences, but blind to the two pixels either side of the quadrants' borders, where
// JPEG's chroma subsampling blurs the colours.
QStringList QuadrantDifferences(const QImage& actual, const QImage& expected) {
    QStringList far;
    for (const QString& d : Differences(actual, expected, 24)) {
        const QStringList xy = d.split(',');
        if (xy.size() != 2) return {d};
        const int x = xy[0].toInt(), y = xy[1].toInt();
        if (std::abs(x - expected.width() / 2) > 2 && std::abs(y - expected.height() / 2) > 2) far << d;
    }
    return far;
}

// The image placed at `at` on a white picture of the frame's size.
QImage OnWhite(const QImage& image, QSize frame, QPoint at) {
    QImage expected(frame, QImage::Format_RGB32);
    expected.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) expected.setPixel(at.x() + x, at.y() + y, image.pixel(x, y));
    return expected;
}

}  // namespace

TEST_F(ImageFiles, EveryQtFormatOpensWithItsPixels) {
    const QImage image = fixtures::ThreeByTwo();
    struct Case {
        const char* name;
        QByteArray data;
    };
    const Case cases[] = {
        {"a.png", fixtures::Encode(image, "PNG")},
        {"a.bmp", fixtures::Encode(image, "BMP")},
        {"a.tif", fixtures::Encode(image, "TIFF")},
        {"a.gif", fixtures::ThreeByTwoGif()},
    };
    for (const Case& c : cases) {
        const render::LoadedImage loaded = render::LoadImageFile(write(c.name, c.data));
        EXPECT_TRUE(loaded.error.isEmpty()) << c.name << ": " << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.format(), QImage::Format_RGB32) << c.name;
        EXPECT_EQ(Differences(loaded.image, image), QStringList{}) << c.name;
    }
    const QImage quadrants = fixtures::Quadrants(32, 32);
    const render::LoadedImage jpeg = render::LoadImageFile(write("q.jpg", fixtures::Encode(quadrants, "JPEG", 95)));
    EXPECT_EQ(QuadrantDifferences(jpeg.image, quadrants), QStringList{});
}

TEST_F(ImageFiles, TransparentAreasBecomeWhite) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(10, 20, 30, 255));
    const render::LoadedImage loaded = render::LoadImageFile(write("t.png", fixtures::Encode(image, "PNG")));
    EXPECT_EQ(loaded.image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(loaded.image.pixel(1, 0), qRgb(10, 20, 30));
}

namespace {

// Little-endian and big-endian stores into a file's bytes.
void PutLE32(QByteArray& d, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>(v >> (8 * i));
}
void PutLE16(QByteArray& d, qsizetype at, quint16 v) {
    d[at] = static_cast<char>(v & 0xFF);
    d[at + 1] = static_cast<char>(v >> 8);
}

// A BMP of `width` x `height` according to its header, holding the pixels of a small one.
QByteArray BmpDeclaring(qint32 width, qint32 height) {
    QByteArray bmp = fixtures::Encode(fixtures::Gradient(8, 8), "BMP");
    PutLE32(bmp, 18, static_cast<quint32>(width));
    PutLE32(bmp, 22, static_cast<quint32>(height));
    return bmp;
}

// A GIF whose logical screen is `width` x `height`, holding the 3 x 2 image.
QByteArray GifDeclaring(quint16 width, quint16 height) {
    QByteArray gif = fixtures::ThreeByTwoGif();
    PutLE16(gif, 6, width);
    PutLE16(gif, 8, height);
    return gif;
}

// `data` with the first bytes of a PICT file's picture header copied over offset 512, where a
// PICT file with its 512-byte header would have them.
QByteArray WithPictLookAt512(QByteArray data) {
    PictWriter w(2, QRect(0, 0, 8, 8));
    w.bitmap(QImage(8, 8, QImage::Format_Mono), {0, 0}, 2);
    const QByteArray pict = w.finish();
    for (int i = 0; i < 16; ++i) data[512 + i] = pict[512 + i];
    EXPECT_TRUE(render::LooksLikePict(data));
    return data;
}

// A version 2 PICT whose frame is 64 x 64 but that holds `count` bitmaps each declaring
// 32767 x 32767 pixels (over 4 GB as 32-bit pixels), drawn scaled into the frame. Their rows are
// empty but the first, which is black.
QByteArray PictWithHugeElements(int count) {
    PictWriter w(2, QRect(0, 0, 64, 64));
    const int rowBytes = 4096, size = 32767;
    QByteArray element;
    auto u16 = [&](int v) {
        element.append(static_cast<char>(v >> 8));
        element.append(static_cast<char>(v & 0xFF));
    };
    auto rect = [&](int top, int left, int bottom, int right) {
        u16(top), u16(left), u16(bottom), u16(right);
    };
    u16(rowBytes);             // a bitmap: the high bit clear
    rect(0, 0, size, size);    // bounds
    rect(0, 0, size, size);    // source
    rect(0, 0, 64, 64);        // destination: the frame
    u16(0);                    // transfer mode
    const QByteArray black = PictWriter::PackBits(std::vector<uchar>(rowBytes, 0xFF));
    u16(static_cast<int>(black.size()));
    element.append(black);
    for (int y = 1; y < size; ++y) u16(0);
    for (int i = 0; i < count; ++i) w.raw(0x98, element);
    return w.finish();
}

}  // namespace

// Every file gets the truth: broken ones are refused with a reason that says what is wrong,
// alike across formats, and odd but valid ones open with their size and the pixels a canvas
// can show.
TEST_F(ImageFiles, EveryFileGetsTheTruth) {
    const QByteArray png = fixtures::Encode(fixtures::Gradient(40, 30), "PNG");
    QByteArray corrupt = png;
    for (qsizetype i = png.size() / 2; i < png.size() / 2 + 40; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    const QByteArray jpeg = fixtures::Encode(fixtures::Gradient(64, 64), "JPEG");
    const QByteArray cutJpeg = jpeg.left(jpeg.size() * 4 / 5);
    ASSERT_TRUE(cutJpeg.contains(QByteArray("\xFF\xDA", 2)));  // cut inside the image data
    const QByteArray bmp = fixtures::Encode(fixtures::Gradient(40, 30), "BMP");
    const QByteArray tiff = fixtures::Encode(fixtures::Gradient(200, 150), "TIFF");
    QByteArray bmpOffsetPastEnd = bmp;
    PutLE32(bmpOffsetPastEnd, 10, static_cast<quint32>(bmp.size() + 100));
    PictWriter pict(2, QRect(0, 0, 8, 8));
    pict.directPixmap(fixtures::Gradient(8, 8), 32, 4, {0, 0}, 32);
    const QByteArray goodPict = pict.finish();
    // A motion photo: a complete JPEG followed by a video.
    const QByteArray motionPhoto = jpeg + QByteArray("\x00\x00\x00\x18" "ftypmp42", 12) + QByteArray(4000, '\x42');

    enum Outcome { Opens, Refused };
    struct Case {
        const char* name;
        QByteArray data;
        Outcome outcome;
        const char* reasonOrSize;  // the refusal's reason, or the opened image's "W x H" (if known)
        QSize kept = {};           // for images larger than a canvas: the pixels kept
    };
    const Case cases[] = {
        {"text.png", "This is not a picture at all.\n", Refused, "not an image"},
        {"empty.png", "", Refused, "empty"},
        {"corrupt.png", corrupt, Refused, "cannot be decoded"},
        {"truncated.jpg", cutJpeg, Refused, "cut short"},
        {"truncated.png", png.left(png.size() - 30), Refused, "cut short"},
        {"truncated.gif", fixtures::ThreeByTwoGif().left(55), Refused, "cut short"},
        {"truncated.tif", tiff.left(tiff.size() / 2), Refused, "cannot be decoded"},
        {"truncated.bmp", bmp.left(bmp.size() - 200), Refused, "cut short"},
        {"offset-past-end.bmp", bmpOffsetPastEnd, Refused, "cut short"},
        {"16000-no-data.bmp", BmpDeclaring(16000, 16000), Refused, "cut short"},
        {"huge.bmp", BmpDeclaring(100000, 100000), Refused, "too large"},
        {"huge.png", fixtures::WithPngSize(fixtures::Encode(fixtures::ThreeByTwo(), "PNG"), 20000, 20000), Refused, "too large"},
        {"huge.gif", GifDeclaring(40000, 40000), Refused, "too large"},
        {"truncated.pict", goodPict.left(goodPict.size() - 40), Refused, "ends"},
        {"noise.pct", QByteArray(600, '\x07'), Refused, "not a PICT"},
        {"motion-photo.jpg", motionPhoto, Opens, "64 x 64"},
        {"pict-like.bmp", WithPictLookAt512(bmp), Opens, "40 x 30"},
        {"pict-like.tif", WithPictLookAt512(fixtures::Encode(fixtures::Gradient(40, 30), "TIFF")), Opens, "40 x 30"},
        {"a-png-named.pic", png, Opens, "40 x 30"},
        {"wide-screen.gif", GifDeclaring(4000, 2000), Opens, nullptr},
        {"thin.png", fixtures::Encode(QImage(20000, 10, QImage::Format_RGB32), "PNG"), Opens, "20000 x 10", {1024, 1}},
        {"photo.jpg", fixtures::Encode(fixtures::Quadrants(3000, 2000), "JPEG"), Opens, "3000 x 2000", {1024, 683}},
        {"huge-elements.pict", PictWithHugeElements(40), Opens, "64 x 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const render::LoadedImage loaded = render::LoadImageFile(write(c.name, c.data));
        if (c.outcome == Refused) {
            EXPECT_TRUE(loaded.image.isNull());
            EXPECT_TRUE(loaded.error.contains(c.reasonOrSize, Qt::CaseInsensitive)) << loaded.error.toStdString();
            continue;
        }
        ASSERT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
        if (c.reasonOrSize) {
            EXPECT_EQ(QStringLiteral("%1 x %2").arg(loaded.size.width()).arg(loaded.size.height()), c.reasonOrSize);
            EXPECT_EQ(loaded.image.size(), c.kept.isValid() ? c.kept : loaded.size);
        }
        EXPECT_LE(std::max(loaded.image.width(), loaded.image.height()), render::MaxKeptEdge);
    }
    const render::LoadedImage missing = render::LoadImageFile(dir.filePath("missing.png"));
    EXPECT_TRUE(missing.image.isNull());
    EXPECT_TRUE(missing.error.contains("cannot be read"));
}

TEST_F(ImageFiles, OnlyRegularFilesAreOpenedSoAPipeNeverBlocks) {
    const QString pipe = dir.filePath("x.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {pipe, dir.path()}) {
        const render::LoadedImage loaded = render::LoadImageFile(path);
        EXPECT_TRUE(loaded.image.isNull());
        EXPECT_EQ(loaded.error, "It is not a file.");
    }
}

TEST_F(ImageFiles, HugePictElementsCostWhatThePictureShows) {
    const render::LoadedImage loaded = render::LoadImageFile(write("scan.pict", PictWithHugeElements(3)));
    ASSERT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
    // Each element's first row, black, lands on the frame's first row; the rest is white.
    EXPECT_EQ(loaded.image.pixel(10, 0), qRgb(0, 0, 0));
    EXPECT_EQ(loaded.image.pixel(10, 1), qRgb(255, 255, 255));
    EXPECT_EQ(loaded.image.pixel(63, 63), qRgb(255, 255, 255));
}

TEST_F(ImageFiles, PictPicturesOfEveryKindDecode) {
    const QImage gradient = fixtures::Gradient(100, 3);  // 32-bit rows of 400 bytes: word counts
    const QImage small = fixtures::Gradient(13, 5);
    QImage mono(19, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 19; ++x) mono.setPixel(x, y, (x + y) % 3 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    auto indexed = [&](int colours) {
        QImage image(17, 4, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < colours; ++i) table << qRgb(i * 255 / (colours - 1), 255 - i * 40 % 256, (i * 90) & 255);
        image.setColorTable(table);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 17; ++x) image.setPixel(x, y, static_cast<uint>((x * 3 + y) % colours));
        return image;
    };
    auto quantised16 = [](QImage image) {  // 16-bit pixels keep five bits a channel
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                auto q = [](int v) { v >>= 3; return v << 3 | v >> 2; };
                image.setPixel(x, y, qRgb(q(qRed(c)), q(qGreen(c)), q(qBlue(c))));
            }
        return image;
    };

    struct Case {
        const char* kind;
        std::function<QByteArray()> make;
        QImage expected;
    };
    const QSize frame(110, 12);
    const std::vector<Case> cases{
        {"v1 BitsRect bitmap", [&] {
             PictWriter w(1, QRect(QPoint(0, 0), frame));
             w.raw(0x0029, QByteArray("\x05\x02Hi", 4));  // DHText, skipped
             w.bitmap(mono.copy(0, 0, 7, 4), {2, 1}, 2);
             return w.finish(); }, OnWhite(mono.copy(0, 0, 7, 4), frame, {2, 1})},
        {"v1 PackBitsRect bitmap", [&] {
             PictWriter w(1, QRect(QPoint(0, 0), frame));
             w.raw(0x0001, QByteArray("\x00\x0a\x00\x00\x00\x00\x00\x0c\x00\x6e", 10));  // clip region
             w.bitmap(mono, {5, 6}, 8);
             return w.finish(); }, OnWhite(mono, frame, {5, 6})},
        {"v2 1-bit pixmap", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame));
             w.indexedPixmap(indexed(2), 1, {1, 1}, 8);
             return w.finish(); }, OnWhite(indexed(2), frame, {1, 1})},
        {"v2 2-bit pixmap, unpacked rows", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame));
             w.indexedPixmap(indexed(4), 2, {3, 2}, 6);
             return w.finish(); }, OnWhite(indexed(4), frame, {3, 2})},
        {"v2 4-bit pixmap with a mask region", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame));
             w.raw(0x00A1, QByteArray("\x00\x64\x00\x03xyz", 7));  // long comment, then odd padding
             w.indexedPixmap(indexed(16), 4, {4, 3}, 10, true);
             return w.finish(); }, OnWhite(indexed(16), frame, {4, 3})},
        {"v2 8-bit pixmap", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame));
             w.raw(0x001E, {});                              // DefHilite
             w.raw(0x0030, QByteArray(8, '\0'));              // frameRect
             w.raw(0x002C, QByteArray("\x00\x03\x00\x01\x41", 5));  // font name
             w.indexedPixmap(indexed(200), 8, {0, 0}, 18);
             return w.finish(); }, OnWhite(indexed(200), frame, {0, 0})},
        {"v2 16-bit direct, pack type 1", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame));
             w.directPixmap(small, 16, 1, {7, 4}, 26);
             return w.finish(); }, OnWhite(quantised16(small), frame, {7, 4})},
        {"v2 16-bit direct, word runs", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame));
             w.directPixmap(small, 16, 3, {7, 4}, 26);
             return w.finish(); }, OnWhite(quantised16(small), frame, {7, 4})},
        {"v2 32-bit direct, pack type 1", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame));
             w.directPixmap(small, 32, 1, {0, 7}, 52);
             return w.finish(); }, OnWhite(small, frame, {0, 7})},
        {"v2 32-bit direct, pack type 2", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame));
             w.directPixmap(small, 32, 2, {9, 0}, 52);
             return w.finish(); }, OnWhite(small, frame, {9, 0})},
        {"v2 32-bit direct, planes packed, word counts", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame));
             w.directPixmap(gradient, 32, 4, {10, 9}, 400);
             return w.finish(); }, OnWhite(gradient, frame, {10, 9})},
        {"v2 32-bit direct, four planes, mask region", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame));
             w.directPixmap(small, 32, 4, {2, 2}, 52, 4, true);
             return w.finish(); }, OnWhite(small, frame, {2, 2})},
        {"v2 without the file header", [&] {
             PictWriter w(2, QRect(QPoint(0, 0), frame), false);
             w.directPixmap(small, 32, 4, {1, 1}, 52);
             return w.finish(); }, OnWhite(small, frame, {1, 1})},
        {"frame not at the origin", [&] {
             PictWriter w(2, QRect(QPoint(50, 40), frame));
             w.directPixmap(small, 32, 4, {53, 42}, 52);
             return w.finish(); }, OnWhite(small, frame, {3, 2})},
    };
    for (const Case& c : cases) {
        const render::PictResult result = render::DecodePict(c.make(), render::MaxDecodedBytes);
        EXPECT_TRUE(result.error.isEmpty()) << c.kind << ": " << result.error.toStdString();
        EXPECT_EQ(Differences(result.image, c.expected), QStringList{}) << c.kind;
    }
}

TEST_F(ImageFiles, PictWithQuickTimeJpegUsesTheJpegReader) {
    const QImage quadrants = fixtures::Quadrants(32, 24);
    PictWriter w(2, QRect(0, 0, 32, 24));
    w.quickTimeJpeg(fixtures::Encode(quadrants, "JPEG", 95), quadrants.size());
    // Recognised by its header although the name says nothing.
    const render::LoadedImage loaded = render::LoadImageFile(write("scan", w.finish()));
    EXPECT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
    EXPECT_EQ(QuadrantDifferences(loaded.image, quadrants), QStringList{});
}

TEST_F(ImageFiles, PictTooLargeIsRefusedBeforeAllocating) {
    PictWriter w(2, QRect(0, 0, 30000, 30000));
    const render::PictResult result = render::DecodePict(w.finish(), render::MaxDecodedBytes);
    EXPECT_TRUE(result.image.isNull());
    EXPECT_TRUE(result.error.contains("too large"));
}

namespace {

// A 4 x 2 BMP of 8 bits with a grey palette, its rows run-length coded: two rows of runs, each
// closed, and the end-of-bitmap mark unless `complete` is false.
QByteArray RunLengthBmp(bool complete) {
    QByteArray pixels;
    auto bytes = [&](std::initializer_list<int> list) {
        for (int b : list) pixels.append(static_cast<char>(b));
    };
    bytes({2, 10, 2, 200, 0, 0});  // bottom row: two of grey 10, two of grey 200, end of line
    bytes({4, 90, 0, 0});          // top row: four of grey 90
    if (complete) bytes({0, 1});
    QByteArray file;
    auto le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) file.append(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    file.append("BM");
    le(offset + pixels.size(), 4);
    le(0, 4);
    le(offset, 4);
    le(40, 4);
    le(4, 4);  // width
    le(2, 4);  // height, bottom row first
    le(1, 2);
    le(8, 2);
    le(1, 4);  // BI_RLE8
    le(pixels.size(), 4);
    le(2835, 4);
    le(2835, 4);
    le(256, 4);
    le(0, 4);
    for (int i = 0; i < 256; ++i) le(static_cast<std::uint32_t>(i * 0x010101), 4);
    return file + pixels;
}

}  // namespace

// Files whose decoders meet damage are refused with their reason, never shown half drawn.
TEST_F(ImageFiles, DamagedDataIsRefusedNotShownHalfDrawn) {
    // A JPEG cut in the middle of its image data and closed with an end marker.
    const QByteArray jpeg = fixtures::Encode(fixtures::Quadrants(256, 256), "jpeg", 90);
    const qsizetype scan = jpeg.indexOf("\xff\xda");
    ASSERT_GT(scan, 0);
    const QByteArray cutJpeg = jpeg.left(scan + (jpeg.size() - scan) / 2) + QByteArray("\xff\xd9", 2);
    render::LoadedImage loaded = render::LoadImageFile(write("cut.jpg", cutJpeg));
    EXPECT_TRUE(loaded.image.isNull());
    EXPECT_TRUE(loaded.error.startsWith("The JPEG data is damaged (")) << loaded.error.toStdString();
    EXPECT_FALSE(render::LoadImageFile(write("whole.jpg", jpeg)).image.isNull());

    // A run-length BMP whose data ends before its end-of-bitmap mark.
    loaded = render::LoadImageFile(write("cut.bmp", RunLengthBmp(false)));
    EXPECT_TRUE(loaded.image.isNull());
    EXPECT_EQ(loaded.error, "The BMP data is incomplete (the file was cut short).");
    loaded = render::LoadImageFile(write("whole.bmp", RunLengthBmp(true)));
    ASSERT_FALSE(loaded.image.isNull()) << loaded.error.toStdString();
    EXPECT_EQ(loaded.image.pixel(0, 1) & 0xffffff, 0x0a0a0au);
    EXPECT_EQ(loaded.image.pixel(3, 1) & 0xffffff, 0xc8c8c8u);
    EXPECT_EQ(loaded.image.pixel(2, 0) & 0xffffff, 0x5a5a5au);
}

// A scan of 300 megapixels, more than a whole decode may take, opens reduced as it is read.
TEST_F(ImageFiles, AHugeButValidImageOpensReduced) {
    const QString path = dir.filePath("huge.jpg");
    if (QProcess::execute("vips", {"black", path, "20000", "15000"}) != 0) GTEST_SKIP() << "the vips command is missing";
    const render::LoadedImage loaded = render::LoadImageFile(path);
    ASSERT_FALSE(loaded.image.isNull()) << loaded.error.toStdString();
    EXPECT_EQ(loaded.size, QSize(20000, 15000));
    EXPECT_EQ(loaded.image.size(), QSize(1024, 768));
    EXPECT_EQ(loaded.image.pixel(500, 400) & 0xffffff, 0u);
}

// PICT rows packed too short for their pixels: an empty last row, or rows holding only their red
// plane. Shown, they would be black or of wrong colours; they are refused.
TEST_F(ImageFiles, PictRowsTooShortForTheirPixelsAreRefused) {
    const int width = 16, height = 4;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 120, 40));
    auto planes = [&](int count) {
        std::vector<uchar> row;
        for (int plane = 0; plane < count; ++plane)
            for (int x = 0; x < width; ++x) row.push_back(plane == 0 ? 200 : plane == 1 ? 120 : 40);
        return row;
    };
    auto picture = [&] {
        PictWriter writer(2, QRect(0, 0, width, height));
        writer.directPixmap(image, 32, 4, QPoint(0, 0), width * 4);
        return writer.finish();
    };
    const QByteArray whole = picture();
    ASSERT_FALSE(render::LoadImageFile(write("whole.pict", whole)).image.isNull());
    // The last row's bytes as written: its byte count and PackBits data.
    const QByteArray packed = PictWriter::PackBits(planes(3));
    const QByteArray lastRow = QByteArray(1, static_cast<char>(packed.size())) + packed;
    const qsizetype at = whole.lastIndexOf(lastRow);
    ASSERT_GT(at, 0);
    const QByteArray redOnly = PictWriter::PackBits(planes(1));
    struct Case {
        const char* name;
        QByteArray row;
    };
    const Case cases[] = {{"empty last row", QByteArray(1, '\0')},
                          {"red plane only", QByteArray(1, static_cast<char>(redOnly.size())) + redOnly}};
    for (const Case& c : cases) {
        const render::LoadedImage loaded =
            render::LoadImageFile(write(QString(c.name) + ".pict", QByteArray(whole).replace(at, lastRow.size(), c.row)));
        EXPECT_TRUE(loaded.image.isNull()) << c.name;
        EXPECT_TRUE(loaded.error.contains("fewer pixels than the picture is wide")) << c.name << ": " << loaded.error.toStdString();
    }
}

namespace {
// Every pixel its own index of 256 colours, at random: long LZW codes, a dictionary filled and
// started again.
QImage RandomIndexed(int width, int height) {
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) table << qRgb(i, (i * 7) & 255, 255 - i);
    image.setColorTable(table);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525 + 1013904223;
            // Runs as well as noise, so that long dictionary entries are used too.
            image.setPixel(x, y, (x / 7 + y / 5) % 3 == 0 ? 9 : (state >> 24));
        }
    return image;
}
}  // namespace

// A GIF's compressed data is checked to hold every pixel: whole files of every shape open with
// their pixels, one whose data stops half way (its sub-blocks closed properly) is refused.
TEST_F(ImageFiles, GifDataMustHoldEveryPixel) {
    const QImage indexed = RandomIndexed(150, 120);
    for (const bool interlaced : {false, true}) {
        const render::LoadedImage loaded =
            render::LoadImageFile(write("whole.gif", fixtures::Gif(indexed, indexed.size(), {}, interlaced)));
        ASSERT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
        EXPECT_EQ(Differences(loaded.image, indexed.convertToFormat(QImage::Format_RGB32)), QStringList{});
        // Our own decoder of large screens, asked for a copy of the screen's own size, agrees.
        const QByteArray gif = fixtures::Gif(indexed, indexed.size(), {}, interlaced);
        QString error;
        const QImage ours = render::DecodeGifReduced({reinterpret_cast<const uchar*>(gif.constData()), std::size_t(gif.size())},
                                                     indexed.size(), error);
        EXPECT_EQ(Differences(ours, indexed.convertToFormat(QImage::Format_RGB32)), QStringList{}) << error.toStdString();
    }
    const QByteArray whole = fixtures::Gif(indexed, indexed.size());
    const std::vector<qsizetype> blocks = fixtures::GifDataBlocks(whole);
    ASSERT_GT(blocks.size(), 4u);
    const QByteArray cut = whole.left(blocks[blocks.size() / 2]) + QByteArray("\0;", 2);
    const render::LoadedImage loaded = render::LoadImageFile(write("cut.gif", cut));
    EXPECT_TRUE(loaded.image.isNull());
    EXPECT_EQ(loaded.error, "The GIF data is damaged (its compressed data stops before the image's last row).");
}

namespace {
// A BMP of 32 bits with bit masks (version 3 header, masks after it), rows from the top:
// pixel (x, y) = alpha 255, red x * 40, green y * 60, blue 7.
QByteArray MaskedTopDownBmp(int width, int height) {
    QByteArray bmp("BM");
    auto u32 = [&](quint32 v) { for (int k = 0; k < 4; ++k) bmp.append(char(v >> (8 * k))); };
    auto u16 = [&](quint16 v) { bmp.append(char(v & 255)).append(char(v >> 8)); };
    const quint32 offset = 14 + 40 + 12;
    u32(offset + 4u * width * height), u32(0), u32(offset);
    u32(40), u32(width), u32(quint32(-height)), u16(1), u16(32), u32(3), u32(4u * width * height), u32(0), u32(0), u32(0), u32(0);
    u32(0x0000FF00), u32(0x00FF0000), u32(0xFF000000);  // red, green, blue masks: a shuffled layout
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) u32(quint32(x * 40) << 8 | quint32(y * 60) << 16 | 7u << 24);
    return bmp;
}
}  // namespace

// Our reader of large uncompressed BMPs, asked for a copy of the bitmap's own size, gives the
// pixels Qt's reader gives, for every layout it reads.
TEST_F(ImageFiles, LargeBmpsAreReadRowByRowAsQtReadsThem) {
    QImage mono(37, 11, QImage::Format_Mono);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) mono.setPixel(x, y, (x * y + x) % 3 == 0);
    const QImage indexed = RandomIndexed(45, 13);
    struct Case {
        const char* name;
        QByteArray data;
    };
    const Case cases[] = {
        {"1 bit", fixtures::Encode(mono, "BMP")},
        {"8 bits", fixtures::Encode(indexed, "BMP")},
        {"24 bits", fixtures::Encode(fixtures::Gradient(41, 17), "BMP")},
        {"32 bits with masks, top down", MaskedTopDownBmp(6, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write("a.bmp", c.data);
        QImage qt(path);
        ASSERT_FALSE(qt.isNull());
        qt = qt.convertToFormat(QImage::Format_RGB32);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString error;
        const QImage ours = render::DecodeBmpReduced({reinterpret_cast<const uchar*>(c.data.constData()), std::size_t(c.data.size())},
                                                     file, qt.size(), error);
        EXPECT_EQ(Differences(ours, qt), QStringList{}) << error.toStdString();
    }
}

// A GIF screen, a PICT frame or a BMP of more pixels than a whole decode may hold is decoded
// straight into a reduced copy: what it shows lands in its place.
TEST_F(ImageFiles, LargeGifScreensPictFramesAndBmpsOpenReduced) {
    QImage red(64, 64, QImage::Format_Indexed8);
    red.setColorTable({qRgb(220, 20, 20)});
    red.fill(0);
    PictWriter pict(2, QRect(0, 0, 9000, 8000));
    QImage black(3000, 2000, QImage::Format_RGB32);
    black.fill(Qt::black);
    pict.bitmap(black, {3000, 3000}, 375);
    struct Case {
        const char* name;
        QByteArray data;
        QPointF inside;  // a point of the frame well inside what is drawn
        QRgb colour;
    };
    QImage bitmap(9000, 8000, QImage::Format_Mono);
    bitmap.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    bitmap.fill(0);
    for (int y = 3000; y < 5000; ++y)
        for (int x = 3000; x < 6000; ++x) bitmap.setPixel(x, y, 1);
    const Case cases[] = {
        {"screen.gif", fixtures::Gif(red, QSize(9000, 8000), {4500, 4000}), {4532, 4032}, qRgb(220, 20, 20)},
        {"frame.pict", pict.finish(), {4500, 4000}, qRgb(0, 0, 0)},
        {"scan.bmp", fixtures::Encode(bitmap, "BMP"), {4500, 4000}, qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const render::LoadedImage loaded = render::LoadImageFile(write(c.name, c.data));
        ASSERT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.size, QSize(9000, 8000));
        EXPECT_EQ(loaded.image.size(), QSize(1024, 910));
        const double scale = 1024.0 / 9000;
        EXPECT_EQ(loaded.image.pixel(int(c.inside.x() * scale), int(c.inside.y() * scale)), c.colour);
        EXPECT_EQ(loaded.image.pixel(100, 100), qRgb(255, 255, 255));
        EXPECT_EQ(loaded.image.pixel(1000, 900), qRgb(255, 255, 255));
    }
}
