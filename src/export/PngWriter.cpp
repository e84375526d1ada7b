#include "export/PngWriter.h"

#include <QFileDevice>
#include <QImageWriter>

namespace PNGu {

bool SavePicture(QIODevice& device, const framework::Picture& picture, float /*gamma*/, QString* error) {
    QImageWriter writer(&device, "png");
    bool written = !picture.isNull() && writer.write(picture.image());
    QString reason = picture.isNull() ? QStringLiteral("there is no picture to write") : writer.errorString();
    // A full disk may only show when the last bytes reach the file.
    if (auto* file = qobject_cast<QFileDevice*>(&device); written && file && !file->flush()) {
        written = false;
        reason = file->errorString();
    }
    if (!written && error) *error = reason;
    return written;
}

}  // namespace PNGu
