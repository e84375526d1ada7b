/*
 * Turns the argument list into a CommandLine record without showing anything. --help and --version
 * give text and exit code 0. Misuse gives an error, then the usage text, with exit code 2. --apply
 * gives an ApplyRequest. Otherwise, up to two image paths or one alignment file are kept for the
 * window to open. The checks run in a fixed order, so help wins over version, and both win over
 * every other option.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <algorithm>

#include "Version.h"
#include "fullres/AlignedExport.h"

namespace {

QString Usage() {
    return QStringLiteral(
        "Usage: tessaro [options] [BLUE_IMAGE [RED_IMAGE]]\n"
        "       tessaro [options] ALIGNMENT.tessaro\n"
        "       tessaro --apply ALIGNMENT.tessaro --output OUT [--reverse]\n"
        "               [--interpolation bilinear|bicubic|lanczos] [IMAGE [--scale-to-fit]]\n"
        "Aligns two raster images by hand: mark pairs of corresponding points and Tessaro fits\n"
        "the transform between them.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Shows this help and ends.\n"
        "  -v, --version  Shows the version and ends.\n"
        "  --apply FILE   Writes the aligned image of an alignment file and ends, without a\n"
        "                 window: the red image resampled into the blue image's pixels (with\n"
        "                 --reverse the blue into the red's), or IMAGE in its place. --output\n"
        "                 names the .png, .tif or .jpg to write; a JSON file goes beside it.\n"
        "                 IMAGE gets the recorded turns and mirror, and must have the\n"
        "                 recorded size unless --scale-to-fit scales it onto that size.\n"
        "\n"
        "Arguments:\n"
        "  BLUE_IMAGE     Image to open on the left (blue) canvas.\n"
        "  RED_IMAGE      Image to open on the right (red) canvas.\n"
        "  ALIGNMENT      Alignment file to open, as File > Open Alignment does.\n");
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help({"h", "help"}, "help");
    const QCommandLineOption version({"v", "version"}, "version");
    const QCommandLineOption apply("apply", "apply", "ALIGNMENT");
    const QCommandLineOption output("output", "output", "OUT");
    const QCommandLineOption reverse("reverse", "reverse");
    // "bilinear" is the value when --interpolation is not given.
    const QCommandLineOption interpolation("interpolation", "interpolation", "NAME", "bilinear");
    const QCommandLineOption scaleToFit("scale-to-fit", "scale-to-fit");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(apply);
    parser.addOption(output);
    parser.addOption(reverse);
    parser.addOption(interpolation);
    parser.addOption(scaleToFit);
    // These names only label the help; the number of positional arguments is checked below.
    parser.addPositionalArgument("BLUE_IMAGE", "blue");
    parser.addPositionalArgument("RED_IMAGE", "red");

    CommandLine result;
    // An unknown option or a missing option value ends here: the parser's text, then the usage
    // text, with exit code 2.
    if (!parser.parse(arguments)) {
        result.errors = parser.errorText() + "\n\n" + Usage();
        result.exitCode = 2;
        return result;
    }
    if (parser.isSet(help)) {
        result.output = Usage();
        result.exitCode = 0;
        return result;
    }
    if (parser.isSet(version)) {
        result.output = QStringLiteral("Tessaro %1.%2.%3\n")
                            .arg(tessaro::version::Major)
                            .arg(tessaro::version::Minor)
                            .arg(tessaro::version::Bug);
        result.exitCode = 0;
        return result;
    }
    const QStringList files = parser.positionalArguments();
    // Fills in the error and exit code 2, and returns a copy of the result so that each check can
    // end in one return.
    auto usage = [&](const QString& problem) {
        result.errors = problem + "\n\n" + Usage();
        result.exitCode = 2;
        return result;
    };
    // With --apply, a positional argument is the replacement IMAGE, not a blue image.
    if (parser.isSet(apply)) {
        if (!parser.isSet(output)) return usage(QStringLiteral("--apply needs --output OUT."));
        // "--apply a.tessaro --output o.png x.png y.png" is refused because it names two images.
        if (files.size() > 1) return usage(QStringLiteral("--apply takes one image at most."));
        const QString name = parser.value(interpolation);
        if (name != "bilinear" && name != "bicubic" && name != "lanczos")
            return usage(QStringLiteral("Unknown interpolation \"%1\": bilinear, bicubic or lanczos.").arg(name));
        if (!fullres::IsExportableName(parser.value(output)))
            return usage(QStringLiteral("--output must end in .png, .tif, .tiff, .jpg or .jpeg."));
        if (parser.isSet(scaleToFit) && files.isEmpty())
            return usage(QStringLiteral("--scale-to-fit goes with an IMAGE in place of the alignment's own."));
        // files.value(0) is empty when no IMAGE is given, and RunApply then uses the alignment's
        // own image.
        result.apply = ApplyRequest{parser.value(apply), parser.value(output), parser.isSet(reverse), name,
                                    files.value(0), parser.isSet(scaleToFit)};
        return result;
    }
    // These options mean nothing without --apply, so they are refused rather than ignored.
    if (parser.isSet(output) || parser.isSet(reverse) || parser.isSet(scaleToFit))
        return usage(QStringLiteral("--output, --reverse and --scale-to-fit go with --apply."));
    // A third positional argument has no side to open on.
    if (files.size() > 2) {
        result.errors = QStringLiteral("Too many images: one for each side at most.\n\n") + Usage();
        result.exitCode = 2;
        return result;
    }
    // The suffix test ignores letter case, so "Work.TESSARO" counts as an alignment file.
    const auto isAlignment = [](const QString& file) { return file.endsWith(".tessaro", Qt::CaseInsensitive); };
    // An alignment file in any position is checked, so "a.png b.tessaro" is refused as two files.
    if (std::any_of(files.begin(), files.end(), isAlignment)) {
        if (files.size() > 1) {
            result.errors = QStringLiteral("An alignment file opens alone, with the images it names.\n\n") + Usage();
            result.exitCode = 2;
            return result;
        }
        // Only one file is left here, and it is the alignment file.
        result.alignment = files[0];
        return result;
    }
    // The first image goes to the blue (left) side and the second to the red (right) side.
    if (files.size() > 0) result.blueImage = files[0];
    if (files.size() > 1) result.redImage = files[1];
    return result;
}
