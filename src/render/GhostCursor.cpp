#include "render/GhostCursor.h"

#include <QImage>

framework::Picture GhostCursorPicture() {
    // A light arrow with a dark outline on white, tip at pixel (1, 1); its white is left out
    // when drawn, so the outline keeps it visible on white images too.
    return framework::Picture(QImage(QStringLiteral(":/whitecursor.png")));
}
