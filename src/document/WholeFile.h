#pragma once
#include <QByteArray>
#include <QString>

namespace document {

// Writes `bytes` as the file at `path`, replacing it only once they are all on the disk: the
// reason it failed (empty: written), the old file left as it was. Qt's QSaveFile keeps a small
// file in its buffer and writes it during commit(), where a failed write (a full disk) does not
// stop the replacement: the buffer is flushed and checked first.
QString WriteWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace document
