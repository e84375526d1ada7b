/*
 * Carries out a --apply request without a window. It reads the alignment file, finds each side's
 * selected image, then fills an export request and passes it to ExportAligned. Each failure prints
 * one line starting with "tessaro:" on standard error and returns 1.
 */
#include "app/ApplyCommand.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cstdio>

#include "document/AlignmentFile.h"
#include "fullres/AlignedExport.h"

int RunApply(const ApplyRequest& request) {
    auto fail = [](const QString& message) {
        std::fprintf(stderr, "tessaro: %s\n", qPrintable(message));
        return 1;
    };
    // Made absolute, so images recorded relative to the alignment resolve against its folder, and
    // messages show a full path.
    const QString path = QFileInfo(request.alignment).absoluteFilePath();
    const document::DecodedAlignment decoded = document::ReadAlignmentFile(path);
    if (!decoded.alignment)
        return fail(QStringLiteral("the alignment “%1” cannot be opened: %2.").arg(QDir::toNativeSeparators(path), decoded.error));
    fullres::ExportRequest export_;
    export_.alignment = *decoded.alignment;
    for (int side = 0; side < 2; ++side) {
        document::SideImages& images = export_.alignment.images[side];
        // A side with no selected image has nothing to resample, so the run stops.
        if (images.selected < 0) return fail(QStringLiteral("the alignment “%1” has no %2 image.").arg(path, side ? "red" : "blue"));
        document::ImageRecord& record = images.files[images.selected];
        const QString found = document::FindImage(record, path);
        // The side whose image request.image replaces: red (1) normally, blue (0) with --reverse.
        // A missing recorded file is not fatal there, because the given image stands in for it.
        const bool replaced = !request.image.isEmpty() && side == (request.reverse ? 0 : 1);
        if (found.isEmpty() && !replaced)
            return fail(QStringLiteral("the %1 image “%2” cannot be found, or has changed since the alignment was saved.")
                            .arg(side ? "red" : "blue", QDir::toNativeSeparators(record.path)));
        // Empty when the file was not found and the side is the replaced one.
        record.path = found;
    }
    if (!request.image.isEmpty()) {
        if (!QFileInfo(request.image).isFile())
            return fail(QStringLiteral("the image “%1” cannot be found.").arg(QDir::toNativeSeparators(request.image)));
        export_.sourceOverride = QFileInfo(request.image).absoluteFilePath();
    }
    export_.output = request.output;
    export_.alignmentFile = path;
    export_.reverse = request.reverse;
    export_.scaleToFit = request.scaleToFit;
    // The return value is not checked here, because ParseCommandLine has already limited the name
    // to bilinear, bicubic or lanczos.
    fullres::InterpolationFromName(request.interpolation, export_.interpolation);
    const std::atomic<bool> never{false};
    const fullres::ExportResult result = fullres::ExportAligned(export_, {}, never);
    if (!result.ok)
        return fail(QStringLiteral("“%1” could not be written: %2.").arg(QDir::toNativeSeparators(request.output), result.error));
    return 0;
}
