/*
 * Asks the questions the file commands need and loads the images an alignment records. ChooseFile
 * opens each dialog in the folder last chosen, kept in the application settings. CompleteSaveName
 * passes ConfirmReplace to the document layer as its question. LoadAlignmentImages copies the
 * alignment into kept, then rebuilds each side's file list from only the images it could load and
 * orient. For every image that is missing, changed or unreadable, it asks the user to locate it,
 * go on without it, or cancel the whole load.
 */
#include "workspace/FileQuestions.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "document/AlignmentFile.h"
#include "document/AlignmentSession.h"
#include "document/FileHash.h"
#include "framework/Platform.h"
#include "render/ImageLoader.h"
#include "render/Rotation.h"

namespace {

// The settings key under which the folder of the last chosen file is stored.
const QString LastFolderKey = QStringLiteral("files/lastFolder");

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Side 0 is named blue and side 1 red in every question.
const char* SideName(int side) { return side == 0 ? "blue" : "red"; }

}  // namespace

QString ChooseFile(QWidget* parent, const QString& caption, const QString& filters, bool saving, QString* filter,
                   const QString& suggestedName) {
    QSettings settings;
    QString folder = settings.value(LastFolderKey).toString();
    // With no folder stored, or one that is no longer a directory, the dialog starts in the home
    // folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    framework::PlatformServices& platform = framework::Platform();
    // A save dialog starts on the suggested name inside the folder; an open dialog starts on the
    // folder alone.
    const framework::FileRequest request{caption, saving ? QDir(folder).filePath(suggestedName) : folder, filters};
    const QString path = saving ? platform.saveFileName(parent, request, filter) : platform.openFileName(parent, request);
    // Only a chosen file updates the stored folder; cancelling leaves it as it was.
    if (!path.isEmpty()) settings.setValue(LastFolderKey, QFileInfo(path).absolutePath());
    return path;
}

bool ConfirmReplace(QWidget* parent, const QString& path) {
    // Only the answer at index 1, Replace, allows the write; any other answer is taken as no.
    return framework::Platform().ask(parent,
                                     {QStringLiteral("“%1” already exists. Do you want to replace it?")
                                          .arg(QFileInfo(path).fileName()),
                                      QStringLiteral("Replacing it overwrites its contents.")},
                                     {QStringLiteral("Cancel"), QStringLiteral("Replace")}) == 1;
}

bool CompleteSaveName(QWidget* parent, QString& path, const QString& suffix) {
    return document::CompleteSaveName(path, suffix, [parent](const QString& p) { return ConfirmReplace(parent, p); });
}

bool LoadAlignmentImages(QWidget* parent, const document::Alignment& alignment, const QString& alignmentFile,
                         document::Alignment& kept, std::array<std::vector<render::KeptImage>, 2>& images) {
    // kept starts as a full copy, then each side's file list is cleared and refilled with only the
    // images loaded.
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
                    // The flag tells apart a file that is gone from one whose contents no longer
                    // match the record, and the question says which.
                    path = document::FindImage(record, alignmentFile, &changed);
                    if (path.isEmpty())
                        problem = changed ? QStringLiteral("has changed since the alignment was saved")
                                          : QStringLiteral("cannot be found");
                }
                if (!path.isEmpty()) {
                    const render::LoadedImage loaded = render::LoadImageFile(path);
                    if (!loaded.image.isNull()) {
                        // The orientation recorded with the image is applied again, so the picture
                        // shows as it did when saved.
                        const QImage oriented = render::Oriented(loaded.image, record.orientation);
                        if (!oriented.isNull()) {
                            render::KeptImage image{framework::Picture(oriented), loaded.size.width(),
                                                    loaded.size.height(), QFileInfo(path).absoluteFilePath(),
                                                    document::Sha256Later::Of(path), record.orientation};
                            // Width and height come from the file and are swapped when the
                            // orientation swaps edges: 4000 × 3000 turned a quarter becomes 3000 ×
                            // 4000.
                            if (record.orientation.swapsEdges()) std::swap(image.width, image.height);
                            // The selection moves to where the image lands in images[side]:
                            // recorded selection 2 with file 0 skipped becomes 1.
                            if (k == recorded.selected) result.selected = static_cast<int>(images[side].size());
                            document::ImageRecord now = record;
                            // The record keeps the path the image was actually found at, which may
                            // differ from the one saved.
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
                    parent,
                    {QStringLiteral("The %1 image “%2” %3.").arg(SideName(side), name, problem),
                     QStringLiteral("It was at %1. Locate it, or go on without it?").arg(Native(record.path))},
                    {QStringLiteral("Locate…"), QStringLiteral("Go On Without It"), QStringLiteral("Cancel")});
                // Go On Without It skips only this file; any answer other than Locate… ends the
                // load with false, leaving kept and images partly filled.
                if (answer == 1) break;
                if (answer != 0) return false;
                const QString chosen =
                    ChooseFile(parent, QStringLiteral("Locate %1").arg(name),
                               QStringLiteral("Images (*.gif *.jpg *.jpeg *.png *.tif *.tiff *.bmp *.pict *.pct *.pic);;"
                                              "All files (*)"),
                               false);
                // An empty choice keeps the previous attempt, so the same question comes again.
                if (!chosen.isEmpty()) located = chosen;
            }
        }
        // When the selected image was skipped, the first image kept becomes the selected one.
        if (result.selected < 0 && !result.files.empty()) result.selected = 0;
    }
    return true;
}
