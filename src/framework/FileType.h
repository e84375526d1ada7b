#pragma once
#include <QString>
#include <QStringList>

namespace framework {

// A named file type: extensions (".gif"), and the classic Mac type and creator codes.
struct FileType {
    QString name;
    QStringList extensions;
    QString macType;
    QString macCreator;

    bool matches(const QString& fileName) const;
};

}  // namespace framework
