// Feeds arbitrary bytes to the structure checks of every format they walk: they must never read
// out of bounds, overflow or hang.
#include <cstddef>
#include <cstdint>

#include "render/FileChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* format : {"jpeg", "png", "gif", "bmp"}) {
        const render::FileInspection inspection = render::InspectImageFile(format, {data, size});
        if (inspection.width < -1 || inspection.height < -1) __builtin_trap();
    }
    return 0;
}
