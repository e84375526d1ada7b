#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include "document/AlignmentFile.h"
#include "document/FileHash.h"
#include "document/PointLists.h"
#include "framework/Platform.h"
#include "render/ImageLoader.h"
#include "render/Rotation.h"
#include "workspace/WindowOverlay.h"
#include "document/Wording.h"

// File › Open Alignment, Import/Export Points and Open Blue/Red Image, and the questions the
// alignment session asks: a name to save as, replacing a file, saving changes before they go.

namespace {

const QString AlignmentFilter = QStringLiteral("Alignments (*.tessaro)");
const QString CsvFilter = QStringLiteral("Points as CSV (*.csv)");
const QString GcpFilter = QStringLiteral("Ground control points (*.points)");
const QString LastFolderKey = QStringLiteral("files/lastFolder");

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

const char* SideName(int side) { return side == 0 ? "blue" : "red"; }

}  // namespace

QString WindowOverlay::chooseFile(const QString& caption, const QString& filters, bool saving, QString* filter,
                                  const QString& suggestedName) {
    QSettings settings;
    QString folder = settings.value(LastFolderKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    framework::PlatformServices& platform = framework::Platform();
    const framework::FileRequest request{caption, saving ? QDir(folder).filePath(suggestedName) : folder, filters};
    const QString path = saving ? platform.saveFileName(this, request, filter) : platform.openFileName(this, request);
    if (!path.isEmpty()) settings.setValue(LastFolderKey, QFileInfo(path).absolutePath());
    return path;
}

bool WindowOverlay::completeSaveName(QString& path, const QString& suffix) {
    return document::CompleteSaveName(path, suffix, [this](const QString& p) { return confirmReplace(p); });
}

bool WindowOverlay::confirmReplace(const QString& path) {
    return framework::Platform().ask(this,
                                     {QStringLiteral("“%1” already exists. Do you want to replace it?")
                                          .arg(QFileInfo(path).fileName()),
                                      QStringLiteral("Replacing it overwrites its contents.")},
                                     {QStringLiteral("Cancel"), QStringLiteral("Replace")}) == 1;
}

QString WindowOverlay::chooseSaveName(const QString& suggested) {
    return chooseFile(QStringLiteral("Save Alignment"), AlignmentFilter, true, nullptr, suggested);
}

document::SessionHost::SaveAnswer WindowOverlay::askToSaveChanges(const QString& name) {
    switch (framework::Platform().askToSave(
        this, {QStringLiteral("Do you want to save the changes to the alignment “%1”?").arg(name),
               QStringLiteral("Its pairs and lines are lost if you don't save them.")})) {
    case framework::SaveChoice::Save: return SaveAnswer::Save;
    case framework::SaveChoice::Discard: return SaveAnswer::Discard;
    case framework::SaveChoice::Cancel: break;
    }
    return SaveAnswer::Cancel;
}

void WindowOverlay::tell(const QString& message) { framework::Platform().messageBox(message); }

std::optional<document::Alignment> WindowOverlay::showAlignment(const document::Alignment& alignment,
                                                                const QString& file) {
    document::Alignment kept;
    std::array<std::vector<render::KeptImage>, 2> images;
    if (!loadAlignmentImages(alignment, file, kept, images)) return std::nullopt;
    applyAlignment(kept, std::move(images));
    return kept;
}

void WindowOverlay::openImageFiles(int side, const QStringList& paths) {
    std::vector<framework::DropItem> items;
    for (const QString& path : paths) items.push_back({true, path});
    CVbr_DropObject(side, items);
}

bool WindowOverlay::loadAlignmentImages(const document::Alignment& alignment, const QString& alignmentFile,
                                        document::Alignment& kept,
                                        std::array<std::vector<render::KeptImage>, 2>& images) {
    kept = alignment;
    for (int side = 0; side < 2; ++side) {
        const document::SideImages& recorded = alignment.images[side];
        document::SideImages& result = kept.images[side];
        result.files.clear();
        result.selected = -1;
        for (int k = 0; k < static_cast<int>(recorded.files.size()); ++k) {
            const document::ImageRecord& record = recorded.files[k];
            const QString name = QFileInfo(record.path).fileName();
            QString located;  // a file the user pointed to: taken whatever its bytes
            for (;;) {
                QString problem, path = located;
                if (path.isEmpty()) {
                    bool changed = false;
                    path = document::FindImage(record, alignmentFile, &changed);
                    if (path.isEmpty())
                        problem = changed ? QStringLiteral("has changed since the alignment was saved")
                                          : QStringLiteral("cannot be found");
                }
                if (!path.isEmpty()) {
                    const render::LoadedImage loaded = render::LoadImageFile(path);
                    if (!loaded.image.isNull()) {
                        const QImage oriented = render::Oriented(loaded.image, record.orientation);
                        if (!oriented.isNull()) {
                            render::KeptImage image{framework::Picture(oriented), loaded.size.width(),
                                                    loaded.size.height(), QFileInfo(path).absoluteFilePath(),
                                                    document::Sha256Later::Of(path), record.orientation};
                            if (record.orientation.swapsEdges()) std::swap(image.width, image.height);
                            if (k == recorded.selected) result.selected = static_cast<int>(images[side].size());
                            document::ImageRecord now = record;
                            now.path = image.path;
                            result.files.push_back(now);
                            images[side].push_back(std::move(image));
                            break;
                        }
                        problem = QStringLiteral("cannot be turned as it was (not enough memory)");
                    } else {
                        problem = QStringLiteral("cannot be opened: %1").arg(loaded.error);
                    }
                }
                const int answer = framework::Platform().ask(
                    this,
                    {QStringLiteral("The %1 image “%2” %3.").arg(SideName(side), name, problem),
                     QStringLiteral("It was at %1. Locate it, or go on without it?").arg(Native(record.path))},
                    {QStringLiteral("Locate…"), QStringLiteral("Go On Without It"), QStringLiteral("Cancel")});
                if (answer == 1) break;
                if (answer != 0) return false;
                const QString chosen =
                    chooseFile(QStringLiteral("Locate %1").arg(name),
                               QStringLiteral("Images (*.gif *.jpg *.jpeg *.png *.tif *.tiff *.bmp *.pict *.pct *.pic);;"
                                              "All files (*)"),
                               false);
                if (!chosen.isEmpty()) located = chosen;
            }
        }
        if (result.selected < 0 && !result.files.empty()) result.selected = 0;
    }
    return true;
}

void WindowOverlay::importPoints(const QString& path) {
    const QString shown = Native(QFileInfo(path).absoluteFilePath());
    auto refuse = [&](const QString& why) {
        framework::Platform().messageBox(
            QStringLiteral("The points in “%1” cannot be imported: %2. Nothing was changed.").arg(shown, why));
    };
    QFile file(path);
    if (!QFileInfo(path).isFile()) return refuse(QStringLiteral("there is no such file"));
    if (file.size() > document::MaxFileBytes) return refuse(QStringLiteral("the file is too large"));
    if (!file.open(QIODevice::ReadOnly)) return refuse(file.errorString());
    const document::ImportedPoints imported =
        document::ReadPointList(file.readAll(), shownFrames(), storedOrientations());
    if (!imported.points) return refuse(imported.error);

    const int count = imported.points->size();
    if (Points.upperBound() >= 0) {
        const framework::DialogButton answer = framework::Platform().messageDialog(
            this, {QStringLiteral("Replace the %1 placed now with the %2 of “%3”?")
                       .arg(Counted(Points.upperBound() + 1, "pair", "pairs"), Counted(count, "pair", "pairs"),
                            QFileInfo(path).fileName()),
                   QStringLiteral("The pairs placed now are removed; the lines and images stay.")});
        if (answer != framework::DialogButton::Affirmative) return;
    }
    std::vector<interaction::PairState> states;
    for (bool used : imported.points->used) states.push_back({used, -1, {}});
    Points.assign(imported.points->x, imported.points->y, std::move(states));
    Tools.pointTool.forgetHover();
    noteChange();
    // As after a release: a fit with Auto Fit on, else the new markers.
    afterPairEdit();
}

void WindowOverlay::exportPoints(const QString& path, bool gcpLayout) {
    const auto frames = shownFrames();
    if (gcpLayout && !(frames[0].valid() && frames[1].valid())) {
        framework::Platform().messageBox(
            "Ground control points are positions in image pixels: open an image on both sides to export them.");
        return;
    }
    document::PointList points;
    for (int side = 0; side < 2; ++side) {
        points.x[side] = Points.PointBRx[side];
        points.y[side] = Points.PointBRy[side];
    }
    if (Points.usedCount() != Points.upperBound() + 1)
        for (int k = 0; k <= Points.upperBound(); ++k) points.used.push_back(Points.state(k).used);
    const QByteArray text = gcpLayout ? document::WriteGcpPoints(points, frames, storedOrientations())
                                      : document::WritePointsCsv(points, frames);
    QSaveFile file(path);
    QString error;
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
    } else if (file.write(text) != text.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
    }
    if (!error.isEmpty())
        framework::Platform().messageBox(
            QStringLiteral("The points could not be exported to “%1”: %2.").arg(Native(QFileInfo(path).absoluteFilePath()), error));
}

void WindowOverlay::_FileOpenAlignment_Action() {
    if (!session_.mayDiscardChanges()) return;
    const QString path = chooseFile(QStringLiteral("Open Alignment"), AlignmentFilter + ";;All files (*)", false);
    if (!path.isEmpty()) session_.open(path);
}

void WindowOverlay::_FileOpenImage_Action(int side) {
    const QString path = chooseFile(
        side == 0 ? QStringLiteral("Open Blue Image") : QStringLiteral("Open Red Image"),
        QStringLiteral("Images (*.gif *.jpg *.jpeg *.png *.tif *.tiff *.bmp *.pict *.pct *.pic);;All files (*)"), false);
    if (!path.isEmpty()) openImageFiles(side, {path});
}

void WindowOverlay::_FileImportPoints_Action() {
    const QString path = chooseFile(QStringLiteral("Import Points"),
                                    QStringLiteral("Point lists (*.csv *.points *.txt);;All files (*)"), false);
    if (!path.isEmpty()) importPoints(path);
}

void WindowOverlay::_FileExportPoints_Action() {
    if (Points.upperBound() < 0) {
        framework::Platform().messageBox("There are no pairs to export.");
        return;
    }
    QString filter;
    QString path = chooseFile(QStringLiteral("Export Points"), CsvFilter + ";;" + GcpFilter, true, &filter,
                              QStringLiteral("points.csv"));
    if (path.isEmpty()) return;
    const bool gcp = filter == GcpFilter || QFileInfo(path).suffix().compare("points", Qt::CaseInsensitive) == 0;
    if (!completeSaveName(path, gcp ? QStringLiteral("points") : QStringLiteral("csv"))) return;
    exportPoints(path, gcp);
}
