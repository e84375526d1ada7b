/*
 * Defines the program's file types: each has a MIME name, its extensions and two four-character
 * codes. It also lists the types the canvases accept as drops.
 */
#include "render/FileTypes.h"

namespace FileTypes {
namespace {
// Splits a semicolon-separated list and drops empty parts, so an empty string yields no extensions
// and a trailing semicolon adds none.
QStringList Extensions(const char* list) {
    return QString::fromLatin1(list).split(';', Qt::SkipEmptyParts);
}
}  // namespace

const framework::FileType pText{"text", {}, "TEXT", "R*ch"};
const framework::FileType pImageGif{"image/gif", Extensions(".gif"), "GIFf", "prvw"};
const framework::FileType pImageJpeg{"image/jpeg", Extensions(".jfif;.jpe;.jpeg;.jpg"), "JPEG", "prvw"};
const framework::FileType pImagePict{"image/pict", Extensions(".pict;.pic;.pct"), "PICT", "ttxt"};
const framework::FileType pImagePng{"image/png", Extensions(".png"), "PNGf", "ogle"};
const framework::FileType pImageTiff{"image/tiff", Extensions(".jfx;.tif;.tiff"), "TIFF", "????"};
const framework::FileType pImageXBmp{"image/x-bmp", Extensions(".bmp;.dib"), "BMPf", "ogle"};
const framework::FileType pImageXPng{"image/x-png", Extensions(".png"), "PNGf", "ogle"};
const framework::FileType pTextPlain{
    "text/plain",
    Extensions(".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt"),
    "TEXT", "????"};

// pImageXPng and both text types are left out, so a canvas registers exactly these six image types
// in this order.
std::vector<framework::FileType> CanvasDropTypes() {
    return {pImageXBmp, pImageJpeg, pImageGif, pImagePict, pImagePng, pImageTiff};
}
}  // namespace FileTypes
