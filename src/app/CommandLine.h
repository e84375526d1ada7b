#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// `tessaro --apply`: the aligned image written without a window.
struct ApplyRequest {
    QString alignment, output;
    bool reverse = false;
    QString interpolation;  // "bilinear", "bicubic" or "lanczos"
    QString image;          // resampled instead of the alignment's own, when given
    bool scaleToFit = false;  // `image` of another size scaled onto the recorded one
};

// What the command line asks for: `tessaro [--help] [--version] [BLUE_IMAGE [RED_IMAGE] | ALIGNMENT.tessaro]`.
struct CommandLine {
    // Set when the program ends here, with this code, after printing `output` and `errors`.
    std::optional<int> exitCode;
    QString output;  // for the standard output
    QString errors;  // for the standard error
    QString blueImage, redImage;  // empty when not given
    QString alignment;            // an alignment file to open instead of images
    std::optional<ApplyRequest> apply;
};

// Reads the arguments (the program's name first). Needs no display, so --help and --version
// work anywhere.
CommandLine ParseCommandLine(const QStringList& arguments);
