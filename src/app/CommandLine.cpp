#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <algorithm>

#include "Version.h"

namespace {

QString Usage() {
    return QStringLiteral(
        "Usage: tessaro [options] [BLUE_IMAGE [RED_IMAGE]]\n"
        "       tessaro [options] ALIGNMENT.tessaro\n"
        "Aligns two raster images by hand: mark pairs of corresponding points and Tessaro fits\n"
        "the transform between them.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Shows this help and ends.\n"
        "  -v, --version  Shows the version and ends.\n"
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
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument("BLUE_IMAGE", "blue");
    parser.addPositionalArgument("RED_IMAGE", "red");

    CommandLine result;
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
    if (files.size() > 2) {
        result.errors = QStringLiteral("Too many images: one for each side at most.\n\n") + Usage();
        result.exitCode = 2;
        return result;
    }
    const auto isAlignment = [](const QString& file) { return file.endsWith(".tessaro", Qt::CaseInsensitive); };
    if (std::any_of(files.begin(), files.end(), isAlignment)) {
        if (files.size() > 1) {
            result.errors = QStringLiteral("An alignment file opens alone, with the images it names.\n\n") + Usage();
            result.exitCode = 2;
            return result;
        }
        result.alignment = files[0];
        return result;
    }
    if (files.size() > 0) result.blueImage = files[0];
    if (files.size() > 1) result.redImage = files[1];
    return result;
}
