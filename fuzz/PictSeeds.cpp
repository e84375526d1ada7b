// Writes one small valid PICT file of each kind into the folder given, and, into a second folder
// when given, small valid files for the structure checks (GIFs whose data the checks decode).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "fixtures/PictWriter.h"
#include "fixtures/TestImages.h"

// Writes a fixed set of small PICT files into the first folder, named seed0.pict onward in the
// order they are built, and, when a second folder is given, GIF, PNG, JPEG and BMP files for the
// structure checks. Each PICT comes from a fresh PictWriter, whose finished bytes are written
// through the shared save lambda.
int main(int argc, char** argv) {
    // A wrong argument count exits with 2 before any folder is made.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: pict_seeds FOLDER [CHECKS-FOLDER]\n");
        return 2;
    }
    // mkpath also creates missing parent folders and leaves an existing folder as it is.
    QDir().mkpath(argv[1]);
    const QDir dir(argv[1]);
    const QImage small = fixtures::Gradient(13, 5);
    QImage indexed(9, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
    indexed.fill(2);
    int n = 0;
    // n is read and then incremented on each call, so the first file is seed0.pict and n ends
    // equal to the number of PICT files written.
    auto save = [&](PictWriter& w) {
        fixtures::WriteFile(dir.filePath(QStringLiteral("seed%1.pict").arg(n++)), w.finish());
    };
    {
        PictWriter w(1, QRect(0, 0, 20, 10));
        w.bitmap(small, {1, 1}, 2);
        w.bitmap(small, {2, 2}, 8);
        save(w);
    }
    for (int bits : {1, 2, 4, 8}) {
        PictWriter w(2, QRect(0, 0, 20, 10));
        w.indexedPixmap(indexed, bits, {1, 1}, bits == 1 ? 2 : 10, bits == 4);
        save(w);
    }
    // The third PictWriter argument is false only for pack 2, so that case is built differently
    // from the other four.
    for (auto [size, pack] : {std::pair{16, 1}, {16, 3}, {32, 1}, {32, 2}, {32, 4}}) {
        PictWriter w(2, QRect(0, 0, 20, 10), pack != 2);
        w.raw(0x00A1, QByteArray("\x00\x64\x00\x02xy", 6));
        w.directPixmap(small, size, pack, {2, 3}, size == 16 ? 26 : 52);
        save(w);
    }
    {
        PictWriter w(2, QRect(0, 0, 110, 4));
        w.directPixmap(fixtures::Gradient(100, 3), 32, 4, {0, 0}, 400, 4, true);
        save(w);
    }
    {
        PictWriter w(2, QRect(0, 0, 16, 16));
        w.quickTimeJpeg(fixtures::Encode(fixtures::Quadrants(16, 16), "JPEG"), {16, 16});
        save(w);
    }
    if (argc == 3) {
        QDir().mkpath(argv[2]);
        const QDir checks(argv[2]);
        QImage gif(24, 10, QImage::Format_Indexed8);
        gif.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
        // (x*x+y)%4 keeps every index inside the four-entry colour table: for example, x=3 and y=2
        // give 11%4 = 3.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 24; ++x) gif.setPixel(x, y, (x * x + y) % 4);
        fixtures::WriteFile(checks.filePath("plain.gif"), fixtures::Gif(gif, gif.size()));
        fixtures::WriteFile(checks.filePath("interlaced.gif"), fixtures::Gif(gif, {40, 20}, {3, 4}, true));
        fixtures::WriteFile(checks.filePath("small.gif"), fixtures::ThreeByTwoGif());
        fixtures::WriteFile(checks.filePath("a.png"), fixtures::Encode(small, "PNG"));
        fixtures::WriteFile(checks.filePath("a.jpg"), fixtures::Encode(small, "JPEG"));
        fixtures::WriteFile(checks.filePath("a.bmp"), fixtures::Encode(small, "BMP"));
    }
    // n is 12 here: one bitmap seed, four indexed, five direct, one wide and one JPEG. The checks
    // files are not counted.
    std::printf("%d seeds written\n", n);
    return 0;
}
