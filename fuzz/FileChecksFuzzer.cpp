// Feeds arbitrary bytes to the structure checks of every format they walk, and to the readers of
// large GIF screens and BMPs: they must never read out of bounds, overflow or hang.
#include <cstddef>
#include <cstdint>

#include <QBuffer>

#include "render/BmpReduced.h"
#include "render/FileChecks.h"
#include "render/GifReduced.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* format : {"jpeg", "png", "gif", "bmp"}) {
        const render::FileInspection inspection = render::InspectImageFile(format, {data, size});
        if (inspection.width < -1 || inspection.height < -1) __builtin_trap();
    }
    // The decoder of large GIF screens, into a small copy, whatever the screen says.
    QString error;
    const QImage copy = render::DecodeGifReduced({data, size}, QSize(7, 5), error);
    if (!copy.isNull() && copy.size() != QSize(7, 5)) __builtin_trap();
    // The reader of large BMPs, row by row.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage bmp = render::DecodeBmpReduced({data, size}, buffer, QSize(7, 5), error);
    if (!bmp.isNull() && bmp.size() != QSize(7, 5)) __builtin_trap();
    return 0;
}
