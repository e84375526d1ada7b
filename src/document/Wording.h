#pragma once
#include <QString>

// "1 pair", "3 pairs": a count with its noun in the right number.
inline QString Counted(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}
