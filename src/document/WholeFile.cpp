/*
 * Writes bytes through QSaveFile, which replaces path only on commit, so a failed write leaves any
 * old file untouched; empty on success, else the reason.
 */
#include "document/WholeFile.h"

#include <QSaveFile>

namespace document {

QString WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        // Cancelling makes the unfinished copy be thrown away.
        file.cancelWriting();
        return reason.isEmpty() ? QStringLiteral("the file could not be written whole") : reason;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace document
