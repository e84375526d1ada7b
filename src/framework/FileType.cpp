/*
 * Matches a file name by a case-insensitive suffix test against each listed extension.
 */
#include "framework/FileType.h"

namespace framework {

bool FileType::matches(const QString& fileName) const {
    for (const QString& extension : extensions)
        if (fileName.endsWith(extension, Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace framework
