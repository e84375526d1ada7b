#pragma once
#include <QString>

namespace document {

// The SHA-256 of a file's bytes in lower-case hex, read in blocks; empty when it cannot be read.
QString Sha256OfFile(const QString& path);

}  // namespace document
