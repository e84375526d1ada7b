/*
 * Sets up the application object: its organization, name and desktop file for settings and the
 * desktop, a window icon drawn at several sizes, and the version string. Event_Open later fills
 * the program-wide strings that the About box reads. The About menu action opens that box.
 */
#include "app/App.h"

#include <QIcon>
#include <QPixmap>

#include "Version.h"
#include "app/AboutBox.h"
#include "app/GlobalUniversal.h"
#include "framework/VectorState.h"
#include "render/AppIcon.h"

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    framework::ClearUpperVectorState();
    // Settings go to ~/.config/Tessaro/Tessaro.conf: the folder names the program.
    setOrganizationName("Tessaro");
    setApplicationName("Tessaro");
    setDesktopFileName("org.tessaro.Tessaro");
    QIcon icon;
    // Each size is drawn separately, so the platform can use the pixmap nearest to the size it
    // needs.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(render::AppIcon(size)));
    setWindowIcon(icon);
    setApplicationVersion(QStringLiteral("%1.%2.%3")
                              .arg(tessaro::version::Major)
                              .arg(tessaro::version::Minor)
                              .arg(tessaro::version::Bug));
}

void App::Event_Open() {
    GlobalUniversal::AppAuthor = QString::fromUtf8(tessaro::version::Author);
    GlobalUniversal::AppName = "Tessaro";
    GlobalUniversal::AppDescription = "A program to graphically align raster images.";
}

void App::_FileAboutTessaro_Action() { ShowAboutBox(); }
