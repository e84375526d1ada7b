#pragma once
#include <QString>

#include "document/FileHash.h"
#include "framework/Picture.h"
#include "geometry/Orientation.h"

namespace render {

// A loaded image as the workspace keeps it: only the pixels a canvas can show, and the image's
// own size, by which it is placed on the canvas; with the file it came from and the turns and
// mirrors applied since, so that an alignment file can name it and bring it back.
struct KeptImage {
    framework::Picture picture;
    int width = 0, height = 0;
    QString path;    // absolute
    document::Sha256Later sha256;  // of the file's bytes when it was opened, computed aside
    geometry::Orientation orientation;
};

}  // namespace render
