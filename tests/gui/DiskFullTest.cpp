#include "fullres/VipsSupport.h"  // libvips before Qt, whose `signals` glib cannot follow

#include "gui/WindowFixture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>

#include "document/AlignmentFile.h"
#include "document/AlignmentSession.h"
#include "fixtures/DiskFull.h"
#include "fullres/AlignedExport.h"

// Every writer on a nearly full disk: the file it replaces is kept as it was, and the failure is
// said. (Qt writes a small file only as it commits, where a failed write does not stop it.)

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

document::Alignment WithPairs(int count) {
    document::Alignment a;
    for (int k = 0; k < count; ++k) {
        a.pointX[0].push_back(0.1 + 0.0001 * k), a.pointY[0].push_back(0.2);
        a.pointX[1].push_back(0.3), a.pointY[1].push_back(0.4 + 0.0001 * k);
    }
    return a;
}

// Rooms: none at all, and part of what the new file needs (4 KB of some 8 KB).
constexpr long long Rooms[] = {0, 4096};

class DiskFullWindow : public WindowFixture {
protected:
    QTemporaryDir dir;
};

}  // namespace

TEST(DiskFull, AnAlignmentFileIsKeptAsItWasAndTheFailureSaid) {
    QTemporaryDir dir;
    const QString path = dir.filePath("work.tessaro");
    for (long long room : Rooms) {
        Put(path, "the alignment saved before");
        QString error;
        {
            const fixtures::DiskFull full(dir.path(), room);
            error = document::WriteAlignmentFile(path, WithPairs(60));
        }
        EXPECT_FALSE(error.isEmpty()) << room;
        EXPECT_EQ(Contents(path), "the alignment saved before") << room;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"work.tessaro"}) << "no temporary left";
    }
}

TEST_F(DiskFullWindow, ExportedPointsKeepTheListBeforeAndSaySo) {
    open();
    window->Points.assign({std::vector<double>{0.2, 0.4}, std::vector<double>{0.3, 0.5}},
                          {std::vector<double>{0.2, 0.6}, std::vector<double>{0.3, 0.7}}, {{}, {}});
    const QString path = dir.filePath("points.csv");
    for (long long room : {0LL, 40LL}) {
        Put(path, "the points exported before");
        platform->messages.clear();
        {
            const fixtures::DiskFull full(dir.path(), room);
            window->exportPoints(path, false);
        }
        EXPECT_EQ(Contents(path), "the points exported before") << room;
        ASSERT_EQ(platform->messages.size(), 1) << room;
        EXPECT_TRUE(platform->messages[0].startsWith("The points could not be exported")) << platform->messages[0].toStdString();
    }
}

TEST(DiskFull, AnExportKeepsTheImageAndSidecarBeforeAndFails) {
    QTemporaryDir dir;
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(dir.filePath("blue.png"));
    image.save(dir.filePath("red.png"));
    fullres::ExportRequest request;
    request.alignment = WithPairs(3);
    request.alignment.images[0] = {{{dir.filePath("blue.png"), "", 200, 150, "", {}}}, 0};
    request.alignment.images[1] = {{{dir.filePath("red.png"), "", 200, 150, "", {}}}, 0};
    request.output = dir.filePath("aligned.png");
    const std::atomic<bool> cancel{false};
    // Room for none of it, part of the image, and the whole image but not its sidecar.
    for (long long room : {0LL, 300LL, 1500LL}) {
        Put(request.output, "the image exported before");
        Put(request.output + ".json", "its sidecar");
        fullres::ExportResult result;
        {
            const fixtures::DiskFull full(dir.path(), room);
            result = fullres::ExportAligned(request, {}, cancel);
        }
        EXPECT_FALSE(result.ok) << room;
        EXPECT_FALSE(result.error.isEmpty()) << room;
        EXPECT_EQ(Contents(request.output), "the image exported before") << room;
        EXPECT_EQ(Contents(request.output + ".json"), "its sidecar") << room;
    }
}
