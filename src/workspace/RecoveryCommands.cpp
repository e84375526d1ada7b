#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QLocale>
#include <cstdio>

#include "framework/Platform.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// Never losing work: the recovery file the alignment session keeps, told of when it cannot be
// kept, and the question whether to restore work an ended session left; quitting.

void WindowOverlay::startRecovery(std::unique_ptr<document::RecoveryStore> store) {
    const QString folder = store->folder();
    const QString error = components_->session.startRecovery(std::move(store));
    if (error.isEmpty()) return;
    // The program works on without it; say so on the error stream and, once the window is up,
    // in the window.
    std::fprintf(stderr, "tessaro: no recovery file in %s: %s\n", qPrintable(folder), qPrintable(error));
    const QString message =
        QStringLiteral("Tessaro cannot keep a recovery file in “%1” (%2), so work that is not saved cannot be "
                       "given back after a crash. Save your work often.")
            .arg(folder, error);
    QTimer::singleShot(0, this, [message] { framework::Platform().messageBox(message); });
}

document::SessionHost::RestoreAnswer WindowOverlay::askToRestore(const QDateTime& written, const QString& contents) {
    const int answer = framework::Platform().ask(
        this,
        {QStringLiteral("Tessaro ended without saving an alignment the last time it ran."),
         QStringLiteral("Its work was written on %1: %2. Restore it?").arg(QLocale().toString(written, QLocale::LongFormat), contents)},
        {QStringLiteral("Restore"), QStringLiteral("Discard")});
    // The keyboard back to the window, however the question was answered.
    activateWindow();
    return answer == 0 ? RestoreAnswer::Restore : answer == 1 ? RestoreAnswer::Discard : RestoreAnswer::Later;
}

void WindowOverlay::quit() {
    if (!components_->session.mayDiscardChanges()) return;
    components_->session.endRecovery();
    QApplication::exit(0);
}
