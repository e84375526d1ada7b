#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QLocale>
#include <cstdio>

#include "document/AlignmentFile.h"
#include "framework/Platform.h"
#include "workspace/WindowOverlay.h"
#include "workspace/Wording.h"

// Never losing work: the alignment is written to this session's recovery file at most once a
// second after it changes, on a thread of its own; a clean end removes the file, and a file left
// by a session that ended otherwise is offered back at the next start.

namespace {
constexpr int RecoveryDelay = 1000;  // ms: at most one write a second
}

void WindowOverlay::startRecovery(std::unique_ptr<document::RecoveryStore> store) {
    const QString folder = store->folder();
    const QString error = session_.startRecovery(std::move(store));
    if (!error.isEmpty()) {
        // The program works on without it; say so on the error stream and, once the window is
        // up, in the window.
        std::fprintf(stderr, "tessaro: no recovery file in %s: %s\n", qPrintable(folder), qPrintable(error));
        const QString message =
            QStringLiteral("Tessaro cannot keep a recovery file in “%1” (%2), so work that is not saved cannot be "
                           "given back after a crash. Save your work often.")
                .arg(folder, error);
        QTimer::singleShot(0, this, [message] { framework::Platform().messageBox(message); });
        return;
    }
    recoveryTimer_.setPeriod(RecoveryDelay);
    recoveryTimer_.onAction = [this] {
        recoveryTimer_.off();
        session_.postRecovery(currentAlignment());
    };
    offerRecovery();
}

void WindowOverlay::scheduleRecoveryWrite() {
    if (session_.keepsRecovery() && !recoveryTimer_.isCounting()) recoveryTimer_.reset();
}

void WindowOverlay::writeRecoveryNow() {
    if (!session_.keepsRecovery()) return;
    if (recoveryTimer_.isCounting()) recoveryTimer_.onAction();
    session_.flushRecovery();
}

void WindowOverlay::clearRecovery() {
    // What is saved needs no recovery: nothing is offered back until the next change.
    recoveryTimer_.off();
    session_.clearRecovery();
}

void WindowOverlay::endRecovery() {
    recoveryTimer_.off();
    session_.endRecovery();
}

void WindowOverlay::offerRecovery() {
    std::vector<document::RecoveryStore::Orphan> orphans = session_.recoveryStore()->orphans();
    for (document::RecoveryStore::Orphan& orphan : orphans) {
        const document::DecodedAlignment decoded = document::ReadAlignmentFile(orphan.path);
        if (!decoded.alignment) {
            // Cut short by the crash, damaged, or a newer version's: kept aside, never deleted.
            const QString aside = document::RecoveryStore::setAside(orphan);
            framework::Platform().messageBox(
                QStringLiteral("Work that Tessaro kept when it last ended cannot be read (%1). The file is kept as “%2”.")
                    .arg(decoded.error, QDir::toNativeSeparators(aside.isEmpty() ? orphan.path : aside)));
            continue;
        }
        const document::Alignment& found = *decoded.alignment;
        int segments = 0;
        for (const auto& side : found.lines) segments += static_cast<int>(side.size());
        const int answer = framework::Platform().ask(
            this,
            {QStringLiteral("Tessaro ended without saving an alignment the last time it ran."),
             QStringLiteral("Its work was written on %1: %2, %3 and %4. Restore it?")
                 .arg(QLocale().toString(orphan.written, QLocale::LongFormat),
                      Counted(found.pairCount(), "pair", "pairs"), Counted(segments, "line segment", "line segments"),
                      Counted(found.images[0].files.size() + found.images[1].files.size(), "image", "images"))},
            {QStringLiteral("Restore"), QStringLiteral("Discard")});
        // The keyboard back to the window, however the question was answered.
        activateWindow();
        if (answer == 1) {
            document::RecoveryStore::remove(orphan);
            continue;
        }
        if (answer != 0) continue;  // dismissed: kept for the next start
        document::Alignment kept;
        std::array<std::vector<render::KeptImage>, 2> images;
        if (!loadAlignmentImages(found, orphan.path, kept, images)) continue;
        applyAlignment(kept, std::move(images));
        markSaved(found.savedAs);  // its name, as it was; the work itself is not saved
        noteChange();  // restored work is unsaved work, and now this session's to keep
        document::RecoveryStore::remove(orphan);
        break;
    }
}

void WindowOverlay::quit() {
    if (!mayDiscardChanges()) return;
    endRecovery();
    QApplication::exit(0);
}

void WindowOverlay::closeEvent(QCloseEvent* event) {
    if (!mayDiscardChanges()) {
        event->ignore();
        return;
    }
    endRecovery();
    event->accept();
    Event_Close();
}
