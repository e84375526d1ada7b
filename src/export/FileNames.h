#pragma once
#include <QString>

namespace exporter {

// `s` with every character outside the allowed set (letters a-z and A-Z, "äöüßÄÖÜµ", digits and
// "-+()[]{}&%$#@!?<>^~.,", plus the space when `allowSpace`) replaced by "_", runs of "_"
// collapsed to one, a trailing "_" run dropped, and with spaces allowed, runs of spaces made
// one space and trailing spaces dropped. The empty string gives "?".
QString CleanString(const QString& s, bool allowSpace);

// If `file` (a path) names an existing file, it becomes its first free numbered sibling in the
// same folder: "name_02.ext", "name_03.ext", ... (the number before the last "."; at the end
// for a name without one). Past 99 the message "filename increment exceeds 99" is shown and the
// name with 100 is taken. An absent file is left as it is.
void FileNameIncrement(QString& file);

// "base_NN.ext": the number with at least two digits.
QString NumberedName(const QString& base, int number, const QString& extension);

}  // namespace exporter
