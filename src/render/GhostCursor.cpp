#include "render/GhostCursor.h"

#include <QImage>

framework::Picture GhostCursorPicture(double ratio) {
    // A light arrow with a dark outline on white, tip at pixel (1, 1); its white is left out
    // when drawn, so the outline keeps it visible on white images too. On a dense screen each of
    // its pixels covers whole device pixels, so it stays as crisp as at 1x.
    QImage image(QStringLiteral(":/whitecursor.png"));
    if (ratio > 1.0) {
        image = image.scaled(image.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        image.setDevicePixelRatio(ratio);
    }
    return framework::Picture(image);
}
