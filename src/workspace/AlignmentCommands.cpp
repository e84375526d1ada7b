/*
 * Implements WindowOverlay's file commands and the questions the alignment session puts to the
 * user. Menu actions choose a path with ChooseFile and pass it on: alignments go to the session,
 * images go to the drop handling, and point lists go to importPoints and exportPoints. Importing
 * reads and checks the whole file first and asks before replacing existing pairs, so a refused or
 * declined import leaves the pairs as they were. Exporting writes the pairs, their used flags when
 * needed and, when there is a fit, each blue point mapped through it. Failures are shown in a
 * message box.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cmath>

#include "document/AlignmentFile.h"
#include "document/FileHash.h"
#include "document/PointLists.h"
#include "document/WholeFile.h"
#include "framework/Platform.h"
#include "render/ImageLoader.h"
#include "render/Rotation.h"
#include "workspace/WindowComponents.h"
#include "workspace/FileQuestions.h"
#include "workspace/ShownGeometry.h"
#include "workspace/WindowOverlay.h"
#include "document/Wording.h"

// File › Open Alignment, Import/Export Points and Open Blue/Red Image, and the questions the
// alignment session asks: a name to save as, replacing a file, saving changes before they go.

namespace {

const QString AlignmentFilter = QStringLiteral("Alignments (*.tessaro)");
const QString CsvFilter = QStringLiteral("Points as CSV (*.csv)");
// Compared verbatim with the filter the export dialog returns, so that text and this one must
// match exactly.
const QString GcpFilter = QStringLiteral("Ground control points (*.points)");

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace




bool WindowOverlay::confirmReplace(const QString& path) { return ConfirmReplace(this, path); }

QString WindowOverlay::chooseSaveName(const QString& suggested) {
    return ChooseFile(this, QStringLiteral("Save Alignment"), AlignmentFilter, true, nullptr, suggested);
}

// Cancel falls through to the final return, as would any choice not listed, so the changes are
// never dropped unless the user chose to discard them.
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

// Each path is handed on as a dropped item for that side, so opening from the menu and dropping a
// file take the same path.
void WindowOverlay::openImageFiles(int side, const QStringList& paths) {
    std::vector<framework::DropItem> items;
    for (const QString& path : paths) items.push_back({true, path});
    CVbr_DropObject(side, items);
}


// Checks run in order: the file exists, it is within the size limit, it opens, and it parses. Each
// refusal returns before Points is touched.
void WindowOverlay::importPoints(const QString& path) {
    const QString shown = Native(QFileInfo(path).absoluteFilePath());
    auto refuse = [&](const QString& why) {
        framework::Platform().messageBox(
            QStringLiteral("The points in “%1” cannot be imported: %2. Nothing was changed.").arg(shown, why));
    };
    QFile file(path);
    if (!QFileInfo(path).isFile()) return refuse(QStringLiteral("there is no such file"));
    // The size is checked before readAll, which reads the whole file into memory.
    if (file.size() > document::MaxFileBytes) return refuse(QStringLiteral("the file is too large"));
    if (!file.open(QIODevice::ReadOnly)) return refuse(file.errorString());
    const document::ImportedPoints imported =
        document::ReadPointList(file.readAll(), ShownFrames(*this), ShownOrientations(*this));
    if (!imported.points) return refuse(imported.error);

    const int count = imported.points->size();
    // upperBound is the last pair's index, so 4 means five pairs are placed now. Any answer other
    // than Affirmative leaves them in place.
    if (Points.upperBound() >= 0) {
        const framework::DialogButton answer = framework::Platform().messageDialog(
            this, {QStringLiteral("Replace the %1 placed now with the %2 of “%3”?")
                       .arg(Counted(Points.upperBound() + 1, "pair", "pairs"), Counted(count, "pair", "pairs"),
                            QFileInfo(path).fileName()),
                   QStringLiteral("The pairs placed now are removed; the lines and images stay.")});
        if (answer != framework::DialogButton::Affirmative) return;
    }
    std::vector<interaction::PairState> states;
    // Each imported pair keeps its used flag and gets -1 as its placed side.
    for (bool used : imported.points->used) states.push_back({used, -1, {}});
    Points.assign(imported.points->x, imported.points->y, std::move(states));
    // The pair under the pointer may no longer exist after the replacement.
    Tools.pointTool.forgetHover();
    noteChange();
    // As after a release: a fit with Auto Fit on, else the new markers.
    afterPairEdit();
}

void WindowOverlay::exportPoints(const QString& path, bool gcpLayout) {
    const auto frames = ShownFrames(*this);
    // Both frames must be valid for the GCP layout; CSV export goes ahead without images.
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
    // The used column is filled only when some pair is unused: with 5 pairs and 4 used, five flags
    // are written; with all used it stays empty.
    if (Points.usedCount() != Points.upperBound() + 1)
        for (int k = 0; k <= Points.upperBound(); ++k) points.used.push_back(Points.state(k).used);
    // With a fit, each blue point is mapped in place through side 0. Where the mapping does not
    // reach, NaN keeps the mapped columns one entry per pair.
    if (const geometry::SharedMapping fitted = components_->model.mapping())
        for (int k = 0; k <= Points.upperBound(); ++k) {
            double x = Points.PointBRx[0][k], y = Points.PointBRy[0][k];
            const bool reached = fitted->map(x, y, 0);
            points.mappedX.push_back(reached ? x : NAN);
            points.mappedY.push_back(reached ? y : NAN);
        }
    const QByteArray text = gcpLayout ? document::WriteGcpPoints(points, frames, ShownOrientations(*this))
                                      : document::WritePointsCsv(points, frames);
    // A non-empty error string from the write is the only sign of failure.
    if (const QString error = document::WriteWholeFile(path, text); !error.isEmpty())
        framework::Platform().messageBox(
            QStringLiteral("The points could not be exported to “%1”: %2.").arg(Native(QFileInfo(path).absoluteFilePath()), error));
}

void WindowOverlay::_FileOpenAlignment_Action() {
    // Asked before the file dialog, so the user can keep unsaved changes without choosing a file.
    if (!components_->session.mayDiscardChanges()) return;
    const QString path = ChooseFile(this, QStringLiteral("Open Alignment"), AlignmentFilter + ";;All files (*)", false);
    if (!path.isEmpty()) components_->session.open(path);
}

void WindowOverlay::_FileOpenImage_Action(int side) {
    const QString path = ChooseFile(this, 
        side == 0 ? QStringLiteral("Open Blue Image") : QStringLiteral("Open Red Image"),
        QStringLiteral("Images (*.gif *.jpg *.jpeg *.png *.tif *.tiff *.bmp *.pict *.pct *.pic);;All files (*)"), false);
    if (!path.isEmpty()) openImageFiles(side, {path});
}

void WindowOverlay::_FileImportPoints_Action() {
    const QString path = ChooseFile(this, QStringLiteral("Import Points"),
                                    QStringLiteral("Point lists (*.csv *.points *.txt);;All files (*)"), false);
    if (!path.isEmpty()) importPoints(path);
}

void WindowOverlay::_FileExportPoints_Action() {
    // Refused before any dialog when no pair is placed.
    if (Points.upperBound() < 0) {
        framework::Platform().messageBox("There are no pairs to export.");
        return;
    }
    QString filter;
    QString path = ChooseFile(this, QStringLiteral("Export Points"), CsvFilter + ";;" + GcpFilter, true, &filter,
                              QStringLiteral("points.csv"));
    if (path.isEmpty()) return;
    // The GCP layout applies when its filter is chosen or the name ends in .points in any case:
    // "gcp.POINTS" with the CSV filter still exports GCP.
    const bool gcp = filter == GcpFilter || QFileInfo(path).suffix().compare("points", Qt::CaseInsensitive) == 0;
    // Given the suffix of the chosen layout; a false answer stops the export.
    if (!CompleteSaveName(this, path, gcp ? QStringLiteral("points") : QStringLiteral("csv"))) return;
    exportPoints(path, gcp);
}
