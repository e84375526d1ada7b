#include <gtest/gtest.h>

#include "fullres/VipsSupport.h"  // libvips before Qt, whose `signals` glib cannot follow

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QTransform>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <sys/stat.h>
#include <vector>
#include <cmath>

#include "document/FileHash.h"
#include "fullres/AlignedExport.h"
#include "fullres/CoordinateMap.h"
#include "geometry/BestFit.h"
#include "geometry/ImagePixels.h"
#include "geometry/PreciseFit.h"
#include "render/WarpedImage.h"

// The aligned image, resampled from the original files by libvips: its geometry against a known
// affine map, and nothing left behind by a cancel or a failure.

namespace {

const QPointF Dots[] = {{40, 40}, {250, 35}, {60, 160}, {230, 150}, {150, 100}, {110, 60}};

QImage BlueDots() {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (QPointF d : Dots) p.drawEllipse(d, 4.0, 4.0);
    return image;
}

// Red image pixels of a blue image pixel (centres and corners alike: an affine map).
QTransform BlueToRed() {
    QTransform t;
    t.translate(12, -8);
    t.rotate(7);
    t.scale(1.1, 1.05);
    return t;
}

// The dark-weighted centre of the pixels within 7 of `around`.
QPointF DarkCentre(const QImage& image, QPointF around) {
    double sx = 0, sy = 0, sw = 0;
    for (int y = int(around.y()) - 7; y <= int(around.y()) + 7; ++y)
        for (int x = int(around.x()) - 7; x <= int(around.x()) + 7; ++x) {
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
            const double w = 255 - qGray(image.pixel(x, y));
            sx += w * (x + 0.5), sy += w * (y + 0.5), sw += w;
        }
    return sw > 0 ? QPointF(sx / sw, sy / sw) : QPointF(-1, -1);
}

class AlignedExport : public testing::Test {
protected:
    void SetUp() override {
        const QImage blue = BlueDots();
        QImage red(320, 240, QImage::Format_RGB32);
        red.fill(Qt::white);
        {
            QPainter p(&red);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setTransform(BlueToRed());
            p.drawImage(0, 0, blue);
        }
        blue.save(dir.filePath("blue.png"));
        red.save(dir.filePath("red.png"));
        // Pairs on the dots, placed exactly, and the transform fitted to them exactly.
        const geometry::ImageFrame b{300, 200}, r{320, 240};
        for (QPointF d : Dots) {
            const QPointF e = BlueToRed().map(d);
            request.alignment.pointX[0].push_back(b.fractionX(d.x()));
            request.alignment.pointY[0].push_back(b.fractionY(d.y()));
            request.alignment.pointX[1].push_back(r.fractionX(e.x()));
            request.alignment.pointY[1].push_back(r.fractionY(e.y()));
        }
        const document::Alignment& a = request.alignment;
        const geometry::AlignmentPairs pairs{a.pointX[0], a.pointY[0], a.pointX[1], a.pointY[1]};
        request.alignment.parameters = geometry::PolishFit(pairs, geometry::FitAlignment(pairs).parameters);
        request.alignment.images[0] = {{{dir.filePath("blue.png"), "", 300, 200, "", {}}}, 0};
        request.alignment.images[1] = {{{dir.filePath("red.png"), "", 320, 240, "", {}}}, 0};
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    fullres::ExportRequest request;
    std::atomic<bool> cancel{false};
};

}  // namespace

TEST_F(AlignedExport, TheRedImageLinesUpWithTheBlueOneWithinHalfAPixel) {
    for (fullres::Interpolation interpolation :
         {fullres::Interpolation::Bilinear, fullres::Interpolation::Bicubic, fullres::Interpolation::Lanczos}) {
        request.output = dir.filePath("aligned.png");
        request.interpolation = interpolation;
        int lastPercent = -1;
        const fullres::ExportResult result = fullres::ExportAligned(request, [&](int p) { lastPercent = p; }, cancel);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const QImage aligned(request.output);
        ASSERT_EQ(aligned.size(), QSize(300, 200));
        EXPECT_TRUE(aligned.hasAlphaChannel());
        for (QPointF d : Dots) {
            const QPointF found = DarkCentre(aligned, d);
            EXPECT_LT(std::hypot(found.x() - d.x(), found.y() - d.y()), 0.5) << d.x() << "," << d.y();
        }
        // A flat area stays flat (the kernels' weights sum to one); outside the red image: transparent.
        EXPECT_EQ(aligned.pixel(150, 180), 0xffffffffu);
        EXPECT_EQ(qAlpha(aligned.pixel(0, 199)), 0);
        EXPECT_EQ(lastPercent, 100);
        EXPECT_TRUE(QFile::exists(result.sidecar));
    }
    // The other way: the blue image into the red's grid.
    request.reverse = true;
    request.output = dir.filePath("reverse.jpg");
    ASSERT_TRUE(fullres::ExportAligned(request, {}, cancel).ok);
    const QImage reverse(request.output);
    ASSERT_EQ(reverse.size(), QSize(320, 240));
    for (QPointF d : Dots) {
        const QPointF e = BlueToRed().map(d), found = DarkCentre(reverse, e);
        EXPECT_LT(std::hypot(found.x() - e.x(), found.y() - e.y()), 0.5);
    }
    EXPECT_EQ(reverse.pixel(319, 0) & 0xffffff, 0xffffffu);  // white outside, in a JPEG
}

TEST_F(AlignedExport, ACancelOrAFailureLeavesNoFile) {
    // A large export, cancelled from its progress once libvips has done a tenth of it: it stops
    // early and leaves nothing. Progress comes from libvips as the image is written.
    QImage large(3000, 2400, QImage::Format_RGB32);
    large.fill(qRgb(90, 140, 200));
    QTemporaryDir sources;
    const QString largePath = sources.filePath("large.png");
    ASSERT_TRUE(large.save(largePath));
    fullres::ExportRequest big = request;
    big.alignment.images[0] = {{{largePath, "", 3000, 2400, "", {}}}, 0};
    big.alignment.images[1] = {{{largePath, "", 3000, 2400, "", {}}}, 0};
    const QStringList before = files();
    big.output = dir.filePath("cancelled.tif");
    std::vector<int> reported;
    fullres::ExportResult result = fullres::ExportAligned(
        big,
        [&](int percent) {
            reported.push_back(percent);
            if (percent >= 10) cancel = true;
        },
        cancel);
    ASSERT_GE(reported.size(), 2u) << "cancelled once the work was under way";
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(files(), before);
    ASSERT_FALSE(reported.empty());
    EXPECT_LT(reported.back(), 60) << "it went on after the cancel";
    EXPECT_TRUE(std::any_of(reported.begin(), reported.end(), [](int p) { return p > 0 && p < 100; }));

    // Uncancelled, libvips reports its way through (not only a last 100), and 100 is said once
    // the image is in place, not before.
    cancel = false;
    reported.clear();
    big.output = dir.filePath("whole.tif");
    bool doneBeforeInPlace = false;
    ASSERT_TRUE(fullres::ExportAligned(big, [&](int percent) {
        reported.push_back(percent);
        if (percent == 100 && !QFile::exists(big.output)) doneBeforeInPlace = true;
    }, cancel).ok);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_GE(std::count_if(reported.begin(), reported.end(), [](int p) { return p > 0 && p < 100; }), 3);
    EXPECT_EQ(reported.back(), 100);
    EXPECT_FALSE(doneBeforeInPlace) << "100 said before the image was in place";
    QFile::remove(big.output);
    QFile::remove(big.output + ".json");

    cancel = false;
    request.output = dir.filePath("no/such/folder/aligned.png");
    result = fullres::ExportAligned(request, {}, cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(files(), before);

    request.output = dir.filePath("aligned.bmp");
    result = fullres::ExportAligned(request, {}, cancel);
    EXPECT_TRUE(result.error.contains(".png")) << result.error.toStdString();

    QFile::remove(dir.filePath("red.png"));
    request.output = dir.filePath("aligned.png");
    result = fullres::ExportAligned(request, {}, cancel);
    EXPECT_TRUE(result.error.startsWith("red.png cannot be read")) << result.error.toStdString();
    EXPECT_EQ(files(), QStringList{"blue.png"});
}

// Every interpolation of a source with an alpha band (resampled premultiplied, in floating point)
// and of a 16-bit source gives the same image as bilinear but for the kernel's sharpness: never
// blank, never transparent where the source is opaque.
TEST_F(AlignedExport, EveryInterpolationKeepsAlphaAndSixteenBitSourcesAsBilinearDoes) {
    QImage red(request.alignment.images[1].files[0].path);
    struct Source {
        const char* name;
        QImage image;
    };
    QImage rgba = red.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)  // a transparent band along the top
        for (int x = 0; x < rgba.width(); ++x) rgba.setPixel(x, y, qRgba(0, 0, 0, 0));
    const Source sources[] = {{"rgba.png", rgba}, {"rgba.tif", rgba}, {"deep.png", red.convertToFormat(QImage::Format_RGBX64)}};
    for (const Source& source : sources) {
        const QString path = dir.filePath(source.name);
        ASSERT_TRUE(source.image.save(path));
        request.alignment.images[1].files[0].path = path;
        QImage bilinear;
        for (fullres::Interpolation interpolation :
             {fullres::Interpolation::Bilinear, fullres::Interpolation::Bicubic, fullres::Interpolation::Lanczos}) {
            request.output = dir.filePath("aligned.png");
            request.interpolation = interpolation;
            const fullres::ExportResult result = fullres::ExportAligned(request, {}, cancel);
            ASSERT_TRUE(result.ok) << result.error.toStdString();
            const QImage aligned = QImage(request.output).convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(aligned.size(), QSize(300, 200));
            if (interpolation == fullres::Interpolation::Bilinear) {
                bilinear = aligned;
                continue;
            }
            double colour = 0, alpha = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x) {
                    const QRgb a = aligned.pixel(x, y), b = bilinear.pixel(x, y);
                    alpha += std::abs(qAlpha(a) - qAlpha(b));
                    if (qAlpha(b) == 255) colour += std::abs(qGray(a) - qGray(b));
                }
            SCOPED_TRACE(source.name);
            SCOPED_TRACE(int(interpolation));
            EXPECT_LT(alpha / (300 * 200), 2.0);
            EXPECT_LT(colour / (300 * 200), 2.0);
            EXPECT_EQ(aligned.pixel(150, 180), 0xffffffffu);  // opaque white stays opaque white
        }
    }
}

// The JSON beside the image: the matrices both ways (inverses, the known map), the pairs'
// residuals, and the sources' names and SHA-256.
TEST_F(AlignedExport, TheSidecarHoldsTheMatricesResidualsAndHashes) {
    request.output = dir.filePath("aligned.tif");
    const fullres::ExportResult result = fullres::ExportAligned(request, {}, cancel);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.sidecar, dir.filePath("aligned.tif.json"));
    QFile file(result.sidecar);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(json["format"].toString(), "Tessaro aligned image");
    EXPECT_EQ(json["image"].toString(), "aligned.tif");
    EXPECT_EQ(json["resampled"].toString(), "red into blue");
    auto matrix = [&](const char* key) {
        const QJsonArray rows = json[key].toArray();
        return QTransform(rows[0][0].toDouble(), rows[1][0].toDouble(), rows[0][1].toDouble(), rows[1][1].toDouble(),
                          rows[0][2].toDouble(), rows[1][2].toDouble());
    };
    const QTransform blueToRed = matrix("blueToRedPixels"), redToBlue = matrix("redToBluePixels");
    for (QPointF d : Dots) {
        const QPointF e = BlueToRed().map(d);
        EXPECT_LT(QLineF(blueToRed.map(d), e).length(), 0.01);
        EXPECT_LT(QLineF(redToBlue.map(e), d).length(), 0.01);
    }
    const QJsonArray pairs = json["pairs"].toArray();
    ASSERT_EQ(pairs.size(), int(std::size(Dots)));
    for (const QJsonValue pair : pairs) {
        EXPECT_LT(pair["residualRedPixels"].toDouble(), 0.01);
        EXPECT_TRUE(pair["used"].toBool());
    }
    const QJsonArray sources = json["sources"].toArray();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0]["file"].toString(), "blue.png");
    EXPECT_EQ(sources[0]["sha256"].toString(), document::Sha256OfFile(dir.filePath("blue.png")));
    EXPECT_EQ(sources[1]["file"].toString(), "red.png");
    EXPECT_EQ(sources[1]["sha256"].toString(), document::Sha256OfFile(dir.filePath("red.png")));

    // Exported again: the image is replaced, and only once the new one is whole: a reader
    // looking all the while never finds it missing or cut short.
    std::atomic<bool> exporting{true};
    std::atomic<int> looks{0}, missing{0};
    std::thread reader([&] {
        while (exporting.load()) {
            QImageReader image(request.output);
            if (image.size() != QSize(300, 200) || !image.canRead()) ++missing;
            ++looks;
        }
    });
    request.interpolation = fullres::Interpolation::Bicubic;
    const bool replaced = fullres::ExportAligned(request, {}, cancel).ok;
    exporting = false;
    reader.join();
    ASSERT_TRUE(replaced);
    EXPECT_GT(looks.load(), 0);
    EXPECT_EQ(missing.load(), 0) << "a moment without the whole image";
    EXPECT_EQ(QImage(request.output).size(), QSize(300, 200));
    EXPECT_TRUE(files().filter(".part").isEmpty());
}


TEST_F(AlignedExport, AProjectiveMapIsResampledThroughItsCoordinateMapBothWays) {
    // The red image is the blue one seen at an angle; the pairs on its dots fix the map.
    QTransform seen(1.05, 0.04, 0.0004, -0.06, 1.1, -0.0003, 14, 6, 1);
    QImage red(340, 240, QImage::Format_RGB32);
    red.fill(Qt::white);
    {
        QPainter p(&red);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(seen);
        p.drawImage(0, 0, BlueDots());
    }
    red.save(dir.filePath("red.png"));
    document::Alignment& a = request.alignment;
    a.images[1] = {{{dir.filePath("red.png"), "", 340, 240, "", {}}}, 0};
    const geometry::ImageFrame r{340, 240};
    for (std::size_t k = 0; k < std::size(Dots); ++k) {
        const QPointF e = seen.map(Dots[k]);
        a.pointX[1][k] = r.fractionX(e.x()), a.pointY[1][k] = r.fractionY(e.y());
    }
    a.model.kind = geometry::ModelKind::Projective;
    ASSERT_EQ(geometry::Refit(a.model, {a.pointX[0], a.pointY[0], a.pointX[1], a.pointY[1]}), "");

    request.output = dir.filePath("aligned.png");
    const fullres::ExportResult result = fullres::ExportAligned(request, {}, cancel);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QImage aligned(request.output);
    ASSERT_EQ(aligned.size(), QSize(300, 200));
    for (QPointF d : Dots) {
        const QPointF found = DarkCentre(aligned, d);
        EXPECT_LT(std::hypot(found.x() - d.x(), found.y() - d.y()), 0.5) << d.x() << "," << d.y();
    }
    EXPECT_EQ(aligned.pixel(150, 180), 0xffffffffu);
    QFile sidecar(result.sidecar);
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(sidecar.readAll()).object();
    EXPECT_EQ(json["transformModel"].toString(), "Projective");
    EXPECT_TRUE(json["transformDescription"].toString().startsWith("3 × 3 matrix"));
    EXPECT_FALSE(json.contains("blueToRedPixels"));  // no 2 x 3 matrix describes it

    request.reverse = true;
    request.output = dir.filePath("reverse.png");
    ASSERT_TRUE(fullres::ExportAligned(request, {}, cancel).ok);
    const QImage reverse(request.output);
    for (QPointF d : Dots) {
        const QPointF e = seen.map(d), found = DarkCentre(reverse, e);
        EXPECT_LT(std::hypot(found.x() - e.x(), found.y() - e.y()), 0.5) << e.x() << "," << e.y();
    }
}

TEST_F(AlignedExport, TheCoordinateMapSamplesWhereTheAffineResamplingDoes) {
    // The same affine map fitted as a thin-plate spline (no bending) goes through the coordinate
    // map; as an affine model through vips_affine. The two images agree.
    document::Alignment& a = request.alignment;
    const geometry::AlignmentPairs pairs{a.pointX[0], a.pointY[0], a.pointX[1], a.pointY[1]};
    std::array<QImage, 2> images;
    const geometry::ModelKind kinds[2] = {geometry::ModelKind::Affine, geometry::ModelKind::ThinPlateSpline};
    for (int k = 0; k < 2; ++k) {
        a.model = {kinds[k], 0, std::nullopt};
        ASSERT_EQ(geometry::Refit(a.model, pairs), "");
        request.output = dir.filePath(QStringLiteral("through%1.png").arg(k));
        ASSERT_TRUE(fullres::ExportAligned(request, {}, cancel).ok);
        images[k] = QImage(request.output).convertToFormat(QImage::Format_ARGB32);
    }
    int worst = 0;
    for (int y = 0; y < images[0].height(); ++y)
        for (int x = 0; x < images[0].width(); ++x) {
            const QRgb p = images[0].pixel(x, y), q = images[1].pixel(x, y);
            if (qAlpha(p) == 255 && qAlpha(q) == 255) worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q))});
        }
    EXPECT_LE(worst, 1);
}

TEST_F(AlignedExport, TheCoordinateMapIsWithinAHundredthOfAPixelOfTheMapEverywhere) {
    // A bent map (a spline through pairs off a plane) both ways, on a target whose size is no
    // multiple of the cells; points it does not reach land far outside the source.
    document::Alignment& a = request.alignment;
    for (std::size_t k = 0; k < a.pointX[1].size(); ++k) a.pointX[1][k] += 0.01 * std::sin(7.0 * k);
    a.model = {geometry::ModelKind::ThinPlateSpline, 0, std::nullopt};
    ASSERT_EQ(geometry::Refit(a.model, {a.pointX[0], a.pointY[0], a.pointX[1], a.pointY[1]}), "");
    const geometry::SharedMapping mapping = a.model.mapping();
    const geometry::ImageFrame target{203, 157}, source{320, 240};
    for (int side = 0; side < 2; ++side) {
        VipsImage* map = fullres::CoordinateMap(mapping, side, target, source, 2, 2);
        ASSERT_TRUE(map);
        std::size_t bytes = 0;
        auto* values = static_cast<float*>(vips_image_write_to_memory(map, &bytes));
        g_object_unref(map);
        ASSERT_EQ(bytes, std::size_t(203 * 157 * 2 * sizeof(float)));
        double worst = 0;
        for (int y = 0; y < 157; ++y)
            for (int x = 0; x < 203; ++x) {
                double u = target.fractionX(x + 0.5), v = target.fractionY(y + 0.5);
                const float* got = values + 2 * (std::size_t(y) * 203 + x);
                if (!mapping->map(u, v, side)) {
                    EXPECT_LT(got[0], -1e6);
                    continue;
                }
                worst = std::max(worst, std::hypot(got[0] - (source.pixelX(u) / 2 - 0.5), got[1] - (source.pixelY(v) / 2 - 0.5)));
            }
        g_free(values);
        EXPECT_LT(worst, 0.0101) << "side " << side;
    }
}

TEST_F(AlignedExport, AProjectiveHorizonAcrossTheImageLeavesOnlyWhatLiesBeyondItEmpty) {
    // A red image seen so that the blue canvas's horizon (weight 0) crosses the blue image: the
    // pairs lie on one side; the canvases and the export show the red image there, nothing beyond.
    struct Case {
        const char* name;
        double a, b, c;  // the weight a x + b y + c on blue canvas fractions
        double scale;    // of the rest of the matrix, to put the pairs on the red image
    };
    const Case cases[] = {{"horizon at y = 0.35, pairs below", 0, 1, -0.35, 1},
                          {"horizon at x = 0.6, pairs right of it", 1, 0, -0.6, 0.4},
                          {"diagonal horizon, pairs beyond it", 1, 1, -0.8, 1}};
    QImage grey(300, 200, QImage::Format_RGB32);
    grey.fill(QColor(120, 120, 120));
    grey.save(dir.filePath("grey.png"));
    const geometry::ImageFrame frame{300, 200};
    for (const Case& c : cases) {
        auto weight = [&](double x, double y) { return c.a * x + c.b * y + c.c; };
        auto truth = [&](double& x, double& y) {
            const double w = weight(x, y) / c.scale;
            const double u = (0.3 * x + 0.05 * y + 0.02) / w, v = (-0.04 * x + 0.3 * y + 0.01) / w;
            x = u, y = v;
        };
        document::Alignment& a = request.alignment;
        a.images[1] = {{{dir.filePath("grey.png"), "", 300, 200, "", {}}}, 0};
        for (auto& column : a.pointX) column.clear();
        for (auto& column : a.pointY) column.clear();
        a.pairFlags.clear();
        for (double x = 0.05; x < 1; x += 0.1)
            for (double y = 0.2; y < 0.85; y += 0.1) {  // inside the blue image's rows
                if (weight(x, y) < 0.15) continue;
                double u = x, v = y;
                truth(u, v);
                if (u < 0 || v < 0.17 || u > 1 || v > 0.83) continue;  // on the red image
                a.pointX[0].push_back(x), a.pointY[0].push_back(y), a.pointX[1].push_back(u), a.pointY[1].push_back(v);
            }
        ASSERT_GE(a.pairCount(), 6) << c.name;
        a.model = {geometry::ModelKind::Projective, 0, std::nullopt};
        ASSERT_EQ(geometry::Refit(a.model, {a.pointX[0], a.pointY[0], a.pointX[1], a.pointY[1]}), "") << c.name;
        const geometry::SharedMapping mapping = document::TransformOf(a);

        // A blue place on the pairs' side that sees the red image, and one beyond the horizon.
        const double seenX = a.pointX[0][0], seenY = a.pointY[0][0];
        double beyondX = -1, beyondY = -1;
        for (double x = 0.05; x < 1 && beyondX < 0; x += 0.05)
            for (double y = 0.2; y < 0.8; y += 0.05)
                if (weight(x, y) < -0.05) {
                    beyondX = x, beyondY = y;
                    break;
                }
        ASSERT_GE(beyondX, 0) << c.name;

        // The blue canvas, with the red image laid over it through the map.
        const int canvas = 256;
        const QImage warped =
            render::WarpedImage(grey, QRectF(0, canvas * 50.0 / 300, canvas, canvas * 200.0 / 300), mapping, 0, canvas, 1);
        EXPECT_EQ(qAlpha(warped.pixel(int(seenX * canvas), int(seenY * canvas))), 255) << c.name;
        EXPECT_EQ(qAlpha(warped.pixel(int(beyondX * canvas), int(beyondY * canvas))), 0) << c.name;

        // The export into the blue image's pixels.
        request.output = dir.filePath("horizon.png");
        const fullres::ExportResult result = fullres::ExportAligned(request, {}, cancel);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error.toStdString();
        const QImage aligned(request.output);
        EXPECT_EQ(qAlpha(aligned.pixel(int(frame.pixelX(seenX)), int(frame.pixelY(seenY)))), 255) << c.name;
        EXPECT_EQ(qAlpha(aligned.pixel(int(frame.pixelX(beyondX)), int(frame.pixelY(beyondY)))), 0) << c.name;
    }
}

TEST_F(AlignedExport, AMapThatPutsNoneOfTheSourceOnTheTargetIsRefusedNotWrittenEmpty) {
    // Control points far off: a similarity that sends the red image nowhere near the blue one.
    document::Alignment& a = request.alignment;
    for (int k = 0; k < a.pairCount(); ++k) a.pointX[1][k] += 1e6, a.pointY[1][k] += 1e6;
    a.model = {geometry::ModelKind::Similarity, 0, std::nullopt};
    ASSERT_EQ(geometry::Refit(a.model, {a.pointX[0], a.pointY[0], a.pointX[1], a.pointY[1]}), "");
    request.output = dir.filePath("nowhere.png");
    const fullres::ExportResult result = fullres::ExportAligned(request, {}, cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("puts no part of")) << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(request.output));
}

TEST_F(AlignedExport, WhatAnOutputMayNotReplaceIsRefusedAndLinksAreWrittenThroughToTheirEnd) {
    auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray red = bytes(dir.filePath("red.png")), blue = bytes(dir.filePath("blue.png"));
    // A read-only file, a pipe and a link to it, a chain of links.
    QFile readOnly(dir.filePath("kept.png"));
    ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly));
    readOnly.write("kept");
    readOnly.close();
    readOnly.setPermissions(QFileDevice::ReadOwner);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0644), 0);
    QFile::link(dir.filePath("pipe"), dir.filePath("pipe.png"));
    QFile::link(dir.filePath("end.png"), dir.filePath("middle.png"));
    QFile::link(dir.filePath("middle.png"), dir.filePath("start.png"));
    struct Case {
        const char* name;
        QString output;
        const char* says;  // empty: written
    } cases[] = {
        {"the source image", dir.filePath("red.png"), "one of the files the export reads"},
        {"the target image", dir.filePath("blue.png"), "one of the files the export reads"},
        {"a read-only file", dir.filePath("kept.png"), "marked read-only"},
        {"a link to a pipe", dir.filePath("pipe.png"), "a device or a pipe"},
        {"a chain of links", dir.filePath("start.png"), ""},
    };
    for (const Case& c : cases) {
        request.output = c.output;
        const fullres::ExportResult result = fullres::ExportAligned(request, {}, cancel);
        if (*c.says) {
            EXPECT_FALSE(result.ok) << c.name;
            EXPECT_TRUE(result.error.contains(c.says)) << c.name << ": " << result.error.toStdString();
        } else {
            EXPECT_TRUE(result.ok) << c.name << ": " << result.error.toStdString();
        }
    }
    EXPECT_EQ(bytes(dir.filePath("red.png")), red);
    EXPECT_EQ(bytes(dir.filePath("blue.png")), blue);
    EXPECT_EQ(bytes(dir.filePath("kept.png")), "kept");
    EXPECT_TRUE(QFileInfo(dir.filePath("pipe")).exists() && !QFileInfo(dir.filePath("pipe")).isFile());
    // The chain kept, the image at its end.
    EXPECT_TRUE(QFileInfo(dir.filePath("start.png")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath("middle.png")).isSymLink());
    EXPECT_EQ(QImage(dir.filePath("end.png")).size(), QSize(300, 200));
    EXPECT_TRUE(files().filter(".part").isEmpty());
}

TEST_F(AlignedExport, ExportsToOneNameAtOnceEachLeaveAWholeImageAndSidecar) {
    // Four at once to one name: each writes a temporary file of its own, so the last to finish
    // leaves its complete image, and none removes another's work.
    request.output = dir.filePath("together.png");
    std::vector<std::future<fullres::ExportResult>> runs;
    for (int k = 0; k < 4; ++k)
        runs.push_back(std::async(std::launch::async, [this] { return fullres::ExportAligned(request, {}, cancel); }));
    for (auto& run : runs) {
        const fullres::ExportResult result = run.get();
        EXPECT_TRUE(result.ok) << result.error.toStdString();
    }
    EXPECT_EQ(QImage(request.output).size(), QSize(300, 200));
    EXPECT_TRUE(QFileInfo::exists(request.output + ".json"));
    EXPECT_TRUE(files().filter(".part").isEmpty());
}
