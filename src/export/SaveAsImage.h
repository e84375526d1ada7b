#pragma once
#include <QString>

#include "framework/Picture.h"

namespace exporter {

// What a save did: the file written, or why nothing was.
struct SaveResult {
    bool saved = false;
    QString path;
    QString error;
};

// Saves `picture` as a PNG in `folder` (created when missing) under "Alignment.png" or the first
// free "Alignment_NN.png". The file is created exclusively, so an existing file is never
// replaced, also past Alignment_99.png and when another save takes a name first; a write that
// fails leaves no file behind.
SaveResult SaveAlignmentPicture(const QString& folder, const framework::Picture& picture);

}  // namespace exporter
