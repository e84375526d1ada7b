#include "render/ImageLoader.h"
#include "render/Rotation.h"

#include "fullres/Thumbnail.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPainter>
#include <span>

#include "render/FileChecks.h"
#include "render/BmpReduced.h"
#include "render/GifReduced.h"
#include "render/PictDecoder.h"

namespace render {

namespace {
double& KeptRatio() {
    static double ratio = 1.0;
    return ratio;
}
}  // namespace

int KeptEdgeFor(double ratio) { return static_cast<int>(std::ceil(MaxKeptEdge * std::max(1.0, ratio))); }
void SetKeptImageRatio(double ratio) { KeptRatio() = ratio; }
namespace {

bool HasPictExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "pict" || suffix == "pic" || suffix == "pct";
}

// The formats the canvases accept and Qt reads; a claim of any other format by one of Qt's
// readers (some recognise almost anything) does not count.
bool IsQtFormat(const QByteArray& format) {
    return format == "gif" || format == "jpeg" || format == "png" || format == "tiff" || format == "bmp";
}

QString TooLarge(qint64 width, qint64 height) {
    return QStringLiteral("The image is too large to open (%1 × %2 pixels; at most 1 GiB of pixels).")
        .arg(width)
        .arg(height);
}

bool OverTheLimit(qint64 width, qint64 height) { return width > 0 && height > 0 && width * height * 4 > MaxDecodedBytes; }

// The size the longer edge of `size` is brought down to, at least one pixel each way.
QSize KeptSize(QSize size) {
    const int longer = std::max(size.width(), size.height());
    const int kept = KeptEdgeFor(KeptRatio());
    if (longer <= kept) return size;
    const double scale = double(kept) / longer;
    return QSize(std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale)));
}

// The kept pixels, 32 bits and opaque: transparent areas show as white, like the canvas.
QImage Kept(QImage image) {
    const QSize kept = KeptSize(image.size());
    if (kept != image.size()) image = image.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) return {};
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage opaque(image.size(), QImage::Format_RGB32);
    if (opaque.isNull()) return {};
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    return opaque;
}

LoadedImage Refused(const QString& reason) { return {{}, {}, reason}; }

// Collects, while it lives, the warnings in which Qt's JPEG decoder reports damaged data
// (libjpeg's "Corrupt JPEG data: premature end of data segment", "Premature end of JPEG file",
// "bad Huffman code"); other messages go on to the handler before it. Images are decoded on the
// interface thread only.
class DecoderWarnings {
public:
    DecoderWarnings() { previous_ = qInstallMessageHandler(&DecoderWarnings::Handle); Current() = this; }
    ~DecoderWarnings() {
        qInstallMessageHandler(previous_);
        Current() = nullptr;
    }
    QStringList damage() const { return damage_; }

private:
    static DecoderWarnings*& Current() {
        static DecoderWarnings* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        DecoderWarnings* self = Current();
        // Data that stops early or cannot be decoded; not the harmless "extraneous bytes".
        const bool damaged = message.contains(QLatin1String("premature end"), Qt::CaseInsensitive) ||
                             message.contains(QLatin1String("bad Huffman code"), Qt::CaseInsensitive);
        if (self && damaged) {
            self->damage_ << message.trimmed();
            return;
        }
        if (self && self->previous_) self->previous_(type, context, message);
    }

    QtMessageHandler previous_ = nullptr;
    QStringList damage_;
};

// Formats that can be read a few rows at a time, or reduced in the decoder: any size opens.
// Images of more pixels than this are read that way even when Qt could decode them whole, so
// that opening one never takes more than about 300 MB (Qt's readers hold 4 to 5 bytes a pixel).
constexpr double ReadWholeUpTo = 40.0 * 1024 * 1024;
// Qt's GIF reader holds the screen twice over and more (about 10 bytes a pixel).
constexpr double ReadGifWholeUpTo = 16.0 * 1024 * 1024;
bool ReadInPieces(const QByteArray& format) { return format == "jpeg" || format == "png" || format == "tiff"; }
bool MorePixelsThan(qint64 width, qint64 height, double pixels) { return double(width) * double(height) > pixels; }

// The copy a large GIF screen, PICT frame or BMP is decoded straight into: twice the kept size
// (each pixel the nearest of the image's), reduced smoothly after.
QSize ReducedReadSize(QSize size) { return (KeptSize(size) * 2).boundedTo(size); }

// The image as the workspace keeps it, or a refusal when there is no memory for that.
LoadedImage KeptResult(QImage image, QSize size) {
    image = Kept(std::move(image));
    if (image.isNull()) return Refused(QStringLiteral("Not enough memory to open the image."));
    return {image, size, {}};
}

// A size so large that only reading in pieces opens it, with data enough to hold it: no
// compression packs ten thousand pixels into a byte, so a header claiming more is refused as
// too large at once, as before.
bool Plausible(qint64 width, qint64 height, std::size_t bytes, const QByteArray& format) {
    return ReadInPieces(format) && width <= MaxEdgeInPieces && height <= MaxEdgeInPieces &&
           double(bytes) * 10000 >= double(width) * double(height);
}

// An image too large to decode whole, reduced while it is read, its memory bounded.
LoadedImage LoadReduced(const QString& path, const QByteArray& format, int edge = 0) {
    const fullres::Thumbnail thumbnail = fullres::ThumbnailOf(path, edge > 0 ? edge : KeptEdgeFor(KeptRatio()));
    if (thumbnail.image.isNull())
        return Refused(QStringLiteral("The %1 data cannot be decoded (%2).").arg(QString::fromLatin1(format.toUpper()), thumbnail.error));
    return {thumbnail.image, thumbnail.size, {}};
}

LoadedImage LoadWithQt(QFile& file, std::span<const uchar> data, const QByteArray& format) {
    const FileInspection inspection = InspectImageFile(format.toStdString(), data);
    if (OverTheLimit(inspection.width, inspection.height)) {
        if (!inspection.cutShort && Plausible(inspection.width, inspection.height, data.size(), format))
            return LoadReduced(file.fileName(), format);
        return Refused(TooLarge(inspection.width, inspection.height));
    }
    // Large, not too large: still read in pieces, so that opening it never holds the whole image
    // (a 16000 x 16000 PNG is a gigabyte decoded).
    if (!inspection.cutShort && ReadInPieces(format) && MorePixelsThan(inspection.width, inspection.height, ReadWholeUpTo))
        return LoadReduced(file.fileName(), format);
    if (inspection.cutShort)
        return Refused(QStringLiteral("The %1 data is incomplete (the file was cut short).").arg(QString::fromLatin1(format.toUpper())));
    if (inspection.damage)
        return Refused(QStringLiteral("The %1 data is damaged (%2).").arg(QString::fromLatin1(format.toUpper()), QString::fromLatin1(inspection.damage)));
    // A GIF's screen is held whole by every decoder, however small its image: a large one is
    // decoded here straight into a reduced copy.
    const QSize declared(int(inspection.width), int(inspection.height));
    if (format == "gif" && MorePixelsThan(inspection.width, inspection.height, ReadGifWholeUpTo)) {
        QString error;
        QImage image = DecodeGifReduced(data, ReducedReadSize(declared), error);
        if (image.isNull()) return Refused(QStringLiteral("The GIF data cannot be decoded (%1).").arg(error));
        return KeptResult(std::move(image), declared);
    }
    // A PNG larger than what is kept: libvips decodes it and reduces the rows as they come, on
    // two threads, sooner than Qt decodes it whole. Its reduction by more than about four times
    // runs slower than by two (measured on a 24-megapixel photograph: 280 against 155 ms), so it
    // reduces to twice the kept size and Qt halves that.
    if (format == "png" && KeptSize(declared) != declared) {
        LoadedImage twice = LoadReduced(file.fileName(), format, 2 * KeptEdgeFor(KeptRatio()));
        if (twice.image.isNull()) return twice;
        return KeptResult(std::move(twice.image), twice.size);
    }
    // An uncompressed BMP too: only the rows the copy shows are read (others go to Qt's reader).
    if (format == "bmp" && MorePixelsThan(inspection.width, inspection.height, ReadWholeUpTo)) {
        QString error;
        QImage image = DecodeBmpReduced(data, file, ReducedReadSize(declared), error);
        if (!image.isNull()) return KeptResult(std::move(image), declared);
    }

    file.seek(0);
    QImageReader reader(&file, format);
    reader.setAutoTransform(true);  // honour the orientation a camera recorded
    const QSize stored = reader.size();
    if (stored.isValid() && OverTheLimit(stored.width(), stored.height())) {
        if (Plausible(stored.width(), stored.height(), data.size(), format)) return LoadReduced(file.fileName(), format);
        return Refused(TooLarge(stored.width(), stored.height()));
    }
    // Decoded straight at the kept size where the reader can (JPEG at 1/2, 1/4, 1/8).
    if (stored.isValid() && KeptSize(stored) != stored) reader.setScaledSize(KeptSize(stored));

    // A JPEG decoder that meets damaged data says so only in a warning, and fills the rest with
    // grey: the warnings are listened to while it decodes.
    QImage image;
    QStringList damage;
    {
        const DecoderWarnings warnings;
        image = reader.read();
        damage = warnings.damage();
    }
    if (image.isNull())
        return Refused(QStringLiteral("The image data cannot be decoded (%1).").arg(reader.errorString()));
    if (!damage.isEmpty())
        return Refused(QStringLiteral("The %1 data is damaged (%2).").arg(QString::fromLatin1(format.toUpper()), damage.first()));
    QSize size = stored.isValid() ? stored : image.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    return KeptResult(std::move(image), size);
}

LoadedImage LoadPict(std::span<const uchar> data) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                                     static_cast<qsizetype>(data.size()));
    // A picture of more pixels than a whole decode may hold is decoded straight into a reduced
    // copy, as a large GIF is.
    const QSize frame = PictFrameSize(bytes);
    const bool large = frame.isValid() && MorePixelsThan(frame.width(), frame.height(), ReadWholeUpTo);
    PictResult pict = DecodePict(bytes, MaxDecodedBytes, large ? ReducedReadSize(frame) : QSize());
    if (pict.image.isNull()) return Refused(pict.error);
    return KeptResult(std::move(pict.image), pict.size);
}

}  // namespace

void AllowLargeImages() {
    // Qt's own check compares the decoded size with this limit, in megabytes.
    // Slightly above our own limit, so that our check, with its clearer message, decides.
    QImageReader::setAllocationLimit(static_cast<int>(MaxDecodedBytes >> 20) + 64);
}

LoadedImage LoadImageFile(const QString& path) {
    const QFileInfo info(path);
    // A folder, a pipe or a device is no image, and opening a pipe would wait for a writer.
    if (info.exists() && !info.isFile()) return Refused(QStringLiteral("It is not a file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refused(QStringLiteral("It cannot be read: %1.").arg(file.errorString()));
    if (file.size() == 0) return Refused(QStringLiteral("The file is empty."));

    // The checks walk the whole file: mapped, it costs no copy.
    QByteArray copy;
    std::span<const uchar> data;
    if (const uchar* mapped = file.map(0, file.size())) {
        data = {mapped, static_cast<std::size_t>(file.size())};
    } else {
        copy = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Refused(QStringLiteral("It cannot be read: %1.").arg(file.errorString()));
        data = {reinterpret_cast<const uchar*>(copy.constData()), static_cast<std::size_t>(copy.size())};
    }

    // Qt's readers decide by the content; only a file none of them claims may be a PICT.
    const QByteArray format = QImageReader(&file).format();
    if (IsQtFormat(format)) return LoadWithQt(file, data, format);
    const QByteArray head = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                                    static_cast<qsizetype>(std::min<std::size_t>(data.size(), 1024)));
    if (HasPictExtension(path) || LooksLikePict(head)) return LoadPict(data);
    return Refused(QStringLiteral("It is not an image of a kind Tessaro reads."));
}

}  // namespace render

namespace render {

bool IsPictFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (IsQtFormat(QImageReader(&file).format())) return false;
    file.seek(0);
    return HasPictExtension(path) || LooksLikePict(file.read(1024));
}

QImage DecodePictFile(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    const QSize frame = PictFrameSize(bytes);
    if (frame.isValid() && MorePixelsThan(frame.width(), frame.height(), ReadWholeUpTo)) {
        error = QStringLiteral("the picture is too large to read whole");
        return {};
    }
    PictResult pict = DecodePict(bytes, MaxDecodedBytes);
    error = pict.error;
    return pict.image;
}

geometry::Orientation CameraOrientation(const QString& path) {
    QImageReader reader(path);
    const QImageIOHandler::Transformations t = reader.transformation();
    // Qt's transformations mirror left to right, flip top to bottom, then turn clockwise; a flip
    // is a mirror followed by half a turn.
    const bool mirror = t & QImageIOHandler::TransformationMirror, flip = t & QImageIOHandler::TransformationFlip;
    return geometry::Orientation{(flip ? 2 : 0) + (t & QImageIOHandler::TransformationRotate90 ? 1 : 0), mirror != flip};
}

std::shared_ptr<fullres::OriginalPixels> OpenOriginalPixels(const QString& path, const geometry::Orientation& orientation) {
    if (!IsPictFile(path)) {
        QString error;
        return fullres::OriginalPixels::Open(path, orientation, error);
    }
    QString error;
    const QImage image = Oriented(DecodePictFile(path, error), orientation);
    return image.isNull() ? nullptr : fullres::OriginalPixels::FromImage(image);
}

}  // namespace render
