/*
 * Turns arbitrary text into a string fit for a file name, and finds a free numbered sibling for a
 * path that already exists. CleanString maps each disallowed character to "_" and squeezes runs
 * through CollapseRuns. FileNameIncrement probes names built by NumberedName from 2 upward until
 * one does not exist.
 */
#include "export/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include "framework/Numbers.h"
#include "framework/Platform.h"

namespace exporter {
namespace {

const QString AllowedCharacters = QStringLiteral(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\u00e4\u00f6\u00fc\u00df\u00c4\u00d6\u00dc\u00b5"
    "1234567890-+()[]{}&%$#@!?<>^~.,");

// Appends `mark`, collapses each run of it to one, then drops the last character: runs become
// single, and a run at the end goes with the mark.
QString CollapseRuns(const QString& text, QChar mark) {
    // The appended mark makes any trailing run end in the mark, so after collapsing, the final
    // chop removes exactly that run: "a__" becomes "a___", collapses to "a_" and is chopped to
    // "a"; "ab" becomes "ab_" and is chopped back to "ab".
    const QString marked = text + mark;
    QString kept;
    kept.reserve(marked.size());
    for (QChar c : marked)
        if (!(c == mark && !kept.isEmpty() && kept.back() == mark)) kept += c;
    kept.chop(1);
    return kept;
}

}  // namespace

QString CleanString(const QString& s, bool allowSpace) {
    if (s.isEmpty()) return QStringLiteral("?");
    QString t = s;
    for (QChar& c : t)
        if (!AllowedCharacters.contains(c) && !(allowSpace && c == QLatin1Char(' '))) c = QLatin1Char('_');
    t = CollapseRuns(t, QLatin1Char('_'));
    if (allowSpace) t = CollapseRuns(t, QLatin1Char(' '));
    return t;
}

QString NumberedName(const QString& base, int number, const QString& extension) {
    return base + QLatin1Char('_') + QString::fromStdString(framework::Format(number, "00")) + extension;
}

void FileNameIncrement(QString& file) {
    const QFileInfo info(file);
    if (!info.exists()) return;
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    const QDir folder = info.dir();
    // Numbering starts at 2 because the existing file counts as the first: with "x.png" present
    // and "x_02.png" absent, the result is "x_02.png".
    int k = 2;
    while (QFileInfo::exists(folder.filePath(NumberedName(base, k, extension)))) {
        ++k;
        if (k == 100) {
            framework::Platform().messageBox(QStringLiteral("filename increment exceeds 99"));
            break;
        }
    }
    file = folder.filePath(NumberedName(base, k, extension));
}

}  // namespace exporter
