// Feeds arbitrary bytes to the PICT decoder: it must never read out of bounds, crash or hang.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "render/PictDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     static_cast<qsizetype>(size));
    // A smaller limit than the program's keeps each run fast; the checks are the same.
    const render::PictResult result = render::DecodePict(bytes, qint64{16} << 20);
    if (result.image.isNull() == result.error.isEmpty()) __builtin_trap();  // one or the other
    return 0;
}
