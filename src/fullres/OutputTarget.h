#pragma once
#include <QString>
#include <QStringList>

namespace fullres {

// Where an export writes: the file an output name finally stands for (through any chain of
// symbolic links, so that the links stay), and a temporary name beside it of this process and
// write alone, so that exports to the same name at once do not remove each other's work.
struct OutputTarget {
    QString file;       // absolute; the file replaced once the new one is complete
    QString temporary;  // beside it
    QString problem;    // why the output may not be written; empty: it may
};

// `inputs` are the files the export reads (its images, its alignment): none of them may be the
// output. Refused too: a target that is a device, a pipe or a folder, or marked read-only.
OutputTarget ResolveOutput(const QString& output, const QStringList& inputs);

}  // namespace fullres
