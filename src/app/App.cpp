#include "app/App.h"

#include "Version.h"
#include "app/AboutBox.h"
#include "app/GlobalUniversal.h"

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Tessaro");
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
