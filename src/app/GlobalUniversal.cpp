/*
 * Holds the program-wide name, description and author strings, which stay empty until
 * App::Event_Open sets them. Picks a sans-serif font by searching the platform's list of installed
 * fonts.
 */
#include "app/GlobalUniversal.h"

#include "framework/Platform.h"

namespace GlobalUniversal {
QString AppAuthor;
QString AppName;
QString AppDescription;

QString SansSerifFont() {
    for (const char* name : {"Geneva", "Arial", "Verdana", "Helvetica", "Monaco", "Trebuchet MS"})
        if (FontAvailable(QString::fromLatin1(name))) return QString::fromLatin1(name);
    return QStringLiteral("Times");
}

bool FontAvailable(const QString& name) {
    // Each call asks the platform for the whole list, so SansSerifFont may ask up to six times.
    const QStringList installed = framework::Platform().installedFonts();
    for (const QString& font : installed)
        if (font.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}
}  // namespace GlobalUniversal
