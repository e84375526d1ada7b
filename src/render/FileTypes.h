#pragma once
#include <vector>

#include "framework/FileType.h"

// The file types the program declares; the canvases accept drops of the six image types.
namespace FileTypes {
extern const framework::FileType pText;
extern const framework::FileType pImageGif;
extern const framework::FileType pImageJpeg;
extern const framework::FileType pImagePict;
extern const framework::FileType pImagePng;
extern const framework::FileType pImageTiff;
extern const framework::FileType pImageXBmp;
extern const framework::FileType pImageXPng;
extern const framework::FileType pTextPlain;

// The types a canvas registers for, in registration order.
std::vector<framework::FileType> CanvasDropTypes();
}  // namespace FileTypes
