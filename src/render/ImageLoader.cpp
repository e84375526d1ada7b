#include "render/ImageLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "render/PictDecoder.h"

namespace render {
namespace {

bool HasPictExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "pict" || suffix == "pic" || suffix == "pct";
}

// A JPEG's entropy-coded data cannot hold an end-of-image marker, so a file whose last scan is
// not followed by one was cut short. (libjpeg pads such files with grey and reports success.)
bool JpegIsComplete(const QByteArray& data) {
    const qsizetype lastScan = data.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = data.lastIndexOf(QByteArray("\xFF\xD9", 2));
    return lastScan >= 0 && end > lastScan;
}

// Transparent areas show as white, like the canvas around the image.
QImage Opaque(QImage image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage opaque(image.size(), QImage::Format_RGB32);
    if (opaque.isNull()) return {};
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    return opaque;
}

QString TooLarge(QSize size) {
    return QStringLiteral("The image is too large to open (%1 × %2 pixels; at most 1 GiB of pixels).")
        .arg(size.width())
        .arg(size.height());
}

}  // namespace

void AllowLargeImages() {
    // Qt's own check compares the decoded size with this limit, in megabytes.
    // Slightly above our own limit, so that our check, with its clearer message, decides.
    QImageReader::setAllocationLimit(static_cast<int>(MaxDecodedBytes >> 20) + 64);
}

LoadedImage LoadImageFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("It cannot be read: %1.").arg(file.errorString())};
    if (file.size() == 0) return {{}, QStringLiteral("The file is empty.")};

    // The start is enough to recognise a PICT picture; other files are decoded from the file
    // itself, without a copy in memory.
    const QByteArray head = file.peek(1024);
    if (HasPictExtension(path) || LooksLikePict(head)) {
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return {{}, QStringLiteral("It cannot be read: %1.").arg(file.errorString())};
        PictResult pict = DecodePict(data, MaxDecodedBytes);
        if (pict.image.isNull()) return {{}, pict.error};
        return {pict.image, {}};
    }

    QImageReader reader(&file);
    reader.setAutoTransform(true);  // honour the orientation a camera recorded
    const QByteArray format = reader.format();
    if (format.isEmpty()) return {{}, QStringLiteral("It is not an image of a kind Tessaro reads.")};
    const QSize size = reader.size();
    if (size.isValid() && qint64{size.width()} * size.height() * 4 > MaxDecodedBytes)
        return {{}, TooLarge(size)};
    if (format == "jpeg") {
        // Mapping the file leaves the reader's position alone; reading it must restore it.
        bool complete = false;
        if (const uchar* mapped = file.map(0, file.size())) {
            complete = JpegIsComplete(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size()));
            file.unmap(const_cast<uchar*>(mapped));
        } else {
            const qint64 position = file.pos();
            file.seek(0);
            complete = JpegIsComplete(file.readAll());
            file.seek(position);
        }
        if (!complete) return {{}, QStringLiteral("The JPEG data is incomplete (the file was cut short).")};
    }

    QImage image = reader.read();
    if (image.isNull()) {
        const QString reason = reader.errorString();
        return {{}, QStringLiteral("The image data cannot be decoded (%1).").arg(reason)};
    }
    image = Opaque(std::move(image));
    if (image.isNull()) return {{}, QStringLiteral("Not enough memory to open the image.")};
    return {image, {}};
}

}  // namespace render
