#include "fullres/OutputTarget.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <sys/stat.h>

namespace fullres {

namespace {

constexpr int MostLinks = 40;  // as the system follows them

// The file a name finally stands for: its links followed one by one (also to a file not yet
// there, where canonicalFilePath has nothing to give).
QString FinalTarget(const QString& name, QString& problem) {
    QString at = QFileInfo(name).absoluteFilePath();
    for (int k = 0; k < MostLinks; ++k) {
        const QFileInfo info(at);
        if (!info.isSymLink()) return at;
        at = info.symLinkTarget();  // absolute
    }
    problem = QStringLiteral("it is a chain of more than %1 symbolic links").arg(MostLinks);
    return {};
}

}  // namespace

OutputTarget ResolveOutput(const QString& output, const QStringList& inputs) {
    OutputTarget target;
    target.file = FinalTarget(output, target.problem);
    if (!target.problem.isEmpty()) return target;
    struct stat status {};
    const QByteArray encoded = QFile::encodeName(target.file);
    if (::stat(encoded.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return target.problem = QStringLiteral("it is a folder"), target;
        if (!S_ISREG(status.st_mode))
            return target.problem = QStringLiteral("it is a device or a pipe, not a file"), target;
        // The mode's bits, not access(): a user who may write anything (root) would pass that.
        if (!(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
            return target.problem = QStringLiteral("it is marked read-only"), target;
        const QString canonical = QFileInfo(target.file).canonicalFilePath();
        for (const QString& input : inputs)
            if (!input.isEmpty() && QFileInfo(input).canonicalFilePath() == canonical)
                return target.problem = QStringLiteral("it is one of the files the export reads (%1)")
                                            .arg(QFileInfo(input).fileName()),
                       target;
    }
    static std::atomic<int> written{0};
    target.temporary = QStringLiteral("%1.%2-%3.part")
                           .arg(target.file)
                           .arg(QCoreApplication::applicationPid())
                           .arg(written.fetch_add(1));
    return target;
}

}  // namespace fullres
