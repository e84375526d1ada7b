#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks for: `tessaro [--help] [--version] [BLUE_IMAGE [RED_IMAGE] | ALIGNMENT.tessaro]`.
struct CommandLine {
    // Set when the program ends here, with this code, after printing `output` and `errors`.
    std::optional<int> exitCode;
    QString output;  // for the standard output
    QString errors;  // for the standard error
    QString blueImage, redImage;  // empty when not given
    QString alignment;            // an alignment file to open instead of images
};

// Reads the arguments (the program's name first). Needs no display, so --help and --version
// work anywhere.
CommandLine ParseCommandLine(const QStringList& arguments);
