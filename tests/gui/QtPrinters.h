/*
 * PrintTo overloads that GoogleTest picks up for QString, QStringList and QRect, so failed
 * comparisons print quoted text, braced lists and rectangles as position and size.
 */
#pragma once
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable failure messages for the Qt types the tests compare.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (const QString& text : list) *os << " \"" << text.toStdString() << '"';
    *os << " }";
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << '(' << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ')';
}
