#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace render {

// What the structure of an image file says before any pixel is decoded: the size it declares
// and whether the file ends before its data does. Decoders pad a cut-short file with grey or
// black and report success; these checks walk the file's own structure instead.
struct FileInspection {
    std::int64_t width = -1, height = -1;  // -1 when the file does not say
    bool cutShort = false;
    // The file is whole but its data is not: why, for the user (null when it is sound).
    const char* damage = nullptr;
};

// `format` is Qt's name of the format: "jpeg", "png", "gif" or "bmp"; other formats are not
// inspected (an empty inspection).
FileInspection InspectImageFile(std::string_view format, std::span<const unsigned char> data);

}  // namespace render
