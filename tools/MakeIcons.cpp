// Writes the program's icon as PNG files for the hicolor theme: OUTPUT-DIR/SIZE.png for every
// size given.
#include <QString>
#include <cstdio>

#include "render/AppIcon.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0 || !render::AppIcon(size).save(QStringLiteral("%1/%2.png").arg(folder).arg(size))) {
            std::fprintf(stderr, "cannot write the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
