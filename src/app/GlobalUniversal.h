#pragma once
#include <QString>

// Program-wide constants, set when the application opens, and the font helpers of the About box.
namespace GlobalUniversal {
extern QString AppAuthor;
extern QString AppName;
extern QString AppDescription;

// The first installed font of "Geneva", "Arial", "Verdana", "Helvetica", "Monaco" and
// "Trebuchet MS"; "Times" when none of them is.
QString SansSerifFont();
// Whether a font of that name is installed, ignoring letter case.
bool FontAvailable(const QString& name);
}  // namespace GlobalUniversal
