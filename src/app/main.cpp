#include <QIcon>
#include <QTimer>
#include <cstdio>

#include "app/App.h"
#include "app/ApplyCommand.h"
#include "app/CommandLine.h"
#include "document/RecoveryStore.h"
#include "framework/MenuBar.h"
#include "framework/Platform.h"
#include "framework/VectorState.h"
#include "framework/WhenActive.h"
#include "framework/WindowInstance.h"
#include "geometry/Diagnostics.h"
#include "render/ImageLoader.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = ParseCommandLine(arguments);
    if (command.exitCode) {
        std::fputs(qPrintable(command.output), stdout);
        std::fputs(qPrintable(command.errors), stderr);
        return *command.exitCode;
    }

    if (command.apply) {
        // No window: a core application is all that reading and writing files needs.
        QCoreApplication core(argc, argv);
        return RunApply(*command.apply);
    }

    App app(argc, argv);
    render::AllowLargeImages();
    // Programming errors found by the geometry routines are shown like every other message.
    geometry::SetMessageHandler([](std::string_view text) {
        framework::Platform().messageBox(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    });
    QTimer::singleShot(0, &app, [&app] { app.Event_Open(); });
    framework::MenuBar::setApplicationHandler("FileAboutTessaro", [&app] { app._FileAboutTessaro_Action(); });

    static framework::WindowInstance<WindowOverlay> mainWindow;
    WindowOverlay& window = mainWindow.get();
    window.show();
    // Images are kept with as many pixels as the canvases show on this screen.
    render::SetKeptImageRatio(window.canvasRatio());
    framework::ClearUpperVectorState();  // once more, after the window's first use of the GUI libraries
    // Once the window is up and takes input (a question asked before it is would leave it without
    // the keyboard once answered): work left by a session that ended without saving is offered
    // back first; then images named on the command line open as if dropped on their side, an
    // alignment file as File > Open Alignment opens it.
    QTimer::singleShot(0, &window, [&window, command] {
        framework::WhenShownAndActive(&window, [&window, command] {
            window.startRecovery(std::make_unique<document::RecoveryStore>());
            if (!command.alignment.isEmpty() && window.components().session.mayDiscardChanges())
                window.components().session.open(command.alignment);
            if (!command.blueImage.isEmpty()) window.openImageFiles(0, {command.blueImage});
            if (!command.redImage.isEmpty()) window.openImageFiles(1, {command.redImage});
        });
    });
    return app.exec();
}
