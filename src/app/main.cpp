#include <QTimer>

#include "app/App.h"
#include "framework/MenuBar.h"
#include "framework/Platform.h"
#include "framework/WindowInstance.h"
#include "geometry/Diagnostics.h"
#include "render/ImageLoader.h"
#include "workspace/WindowOverlay.h"

int main(int argc, char** argv) {
    App app(argc, argv);
    render::AllowLargeImages();
    // Programming errors found by the geometry routines are shown like every other message.
    geometry::SetMessageHandler([](std::string_view text) {
        framework::Platform().messageBox(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    });
    QTimer::singleShot(0, &app, [&app] { app.Event_Open(); });
    framework::MenuBar::setApplicationHandler("FileAboutTessaro", [&app] { app._FileAboutTessaro_Action(); });

    static framework::WindowInstance<WindowOverlay> mainWindow;
    mainWindow.get().show();
    return app.exec();
}
