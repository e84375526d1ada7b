/*
 * Saves a picture as the first free Alignment PNG in a folder without overwriting.
 * FileNameIncrement proposes a name, and an exclusive create confirms it, stepping to the next
 * number whenever the name turns out to be taken. PNGu::SavePicture writes the PNG, and the
 * half-written file is removed on failure.
 */
#include "export/SaveAsImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "export/FileNames.h"
#include "export/PngWriter.h"

namespace exporter {
namespace {

constexpr int LastNumberTried = 100000;

// The number in "base_NN.ext", or 1 for the unnumbered name.
int NumberOf(const QString& fileName, const QString& base, const QString& extension) {
    if (fileName == base + extension) return 1;
    // Any other name has its number between the base plus "_" and the extension:
    // "Alignment_07.png" gives mid from 10 with length 2, so 7.
    return fileName.mid(base.size() + 1, fileName.size() - base.size() - 1 - extension.size()).toInt();
}

}  // namespace

SaveResult SaveAlignmentPicture(const QString& folder, const framework::Picture& picture) {
    SaveResult result;
    const QString base = CleanString(QStringLiteral("Alignment"), true), extension = QStringLiteral(".png");
    result.path = QDir(folder).filePath(base + extension);
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    FileNameIncrement(result.path);

    QFile file(result.path);
    int number = NumberOf(QFileInfo(result.path).fileName(), base, extension);
    while (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // A failure with nothing at the path is not a name clash, so another number would not
        // help; the cap bounds the loop.
        if (!QFileInfo::exists(result.path) || number >= LastNumberTried) {
            result.error = file.errorString();
            return result;
        }
        // Taken: Alignment_100.png and beyond, or by another save since the name was chosen.
        result.path = QDir(folder).filePath(NumberedName(base, ++number, extension));
        file.setFileName(result.path);
    }
    if (!PNGu::SavePicture(file, picture, -1.0f, &result.error)) {
        file.remove();
        return result;
    }
    file.close();
    result.saved = true;
    return result;
}

}  // namespace exporter
