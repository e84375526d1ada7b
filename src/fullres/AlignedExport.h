#pragma once
#include <QString>
#include <atomic>
#include <functional>

#include "document/Alignment.h"

namespace fullres {

// Resampling one image of an alignment into the full-resolution pixel grid of the other, read
// from the original files (with their turns and mirrors) and streamed to disk by libvips, so
// memory stays bounded whatever the images' size.

enum class Interpolation { Bilinear, Bicubic, Lanczos };

struct ExportRequest {
    document::Alignment alignment;  // its selected image on each side, paths absolute
    QString output;                 // .png, .tif/.tiff or .jpg/.jpeg
    bool reverse = false;           // the blue image into the red's grid (else red into blue)
    Interpolation interpolation = Interpolation::Bilinear;
    QString sourceOverride;         // resampled instead of the alignment's source image, when set
    // An override of another size than the recorded source (after the recorded turns) is refused,
    // unless this asks for it to be scaled onto the recorded size.
    bool scaleToFit = false;
    QString alignmentFile;          // the alignment read, when one was: never written over
};

// Whether the name ends in .png, .tif, .tiff, .jpg or .jpeg, the types the export writes.
bool IsExportableName(const QString& path);

struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    QString error;     // why it failed, for the user (the file is named by the caller)
    QString sidecar;   // the JSON written beside the image
};

// Writes the image and, beside it, OUTPUT.json: the 2 x 3 matrices both ways in image pixels
// (for an affine transform; another model is named and described instead), the twelve parameters, the pairs with their residuals, and the source files' names and SHA-256.
// `progress` receives 0..100; `cancel` stops the work. A cancelled or failed export leaves
// neither file behind; an existing image is replaced only once the new one is complete, and an
// output that is a symbolic link is written through, the link kept. Both images' real sizes are
// read from their files and must be the recorded ones. Runs on any thread.
ExportResult ExportAligned(const ExportRequest& request, const std::function<void(int percent)>& progress,
                           const std::atomic<bool>& cancel);

// "bilinear", "bicubic" or "lanczos"; false for another name.
bool InterpolationFromName(const QString& name, Interpolation& out);

}  // namespace fullres
