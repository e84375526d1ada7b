#include <QApplication>
#include <QCloseEvent>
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
    recovery_ = std::move(store);
    const QString error = recovery_->claim();
    if (!error.isEmpty()) {
        // The program works on without it; say so where a user starting it from a shell sees it.
        std::fprintf(stderr, "tessaro: no recovery file in %s: %s\n", qPrintable(recovery_->folder()),
                     qPrintable(error));
        recovery_.reset();
        return;
    }
    recoveryWriter_ = std::make_unique<document::RecoveryWriter>(recovery_->path());
    recoveryTimer_.setPeriod(RecoveryDelay);
    recoveryTimer_.onAction = [this] {
        recoveryTimer_.off();
        if (recoveryWriter_) recoveryWriter_->post(currentAlignment());
    };
    offerRecovery();
}

void WindowOverlay::scheduleRecoveryWrite() {
    if (recoveryWriter_ && !recoveryTimer_.isCounting()) recoveryTimer_.reset();
}

void WindowOverlay::writeRecoveryNow() {
    if (!recoveryWriter_) return;
    if (recoveryTimer_.isCounting()) recoveryTimer_.onAction();
    recoveryWriter_->flush();
}

void WindowOverlay::endRecovery() {
    recoveryTimer_.off();
    recoveryWriter_.reset();
    if (recovery_) recovery_->removeOwn();
}

void WindowOverlay::offerRecovery() {
    std::vector<document::RecoveryStore::Orphan> orphans = recovery_->orphans();
    for (document::RecoveryStore::Orphan& orphan : orphans) {
        const document::DecodedAlignment decoded = document::ReadAlignmentFile(orphan.path);
        if (!decoded.alignment) {
            // Cut short by the crash itself: nothing in it can be given back.
            document::RecoveryStore::remove(orphan);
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
        if (answer == 1) {
            document::RecoveryStore::remove(orphan);
            continue;
        }
        if (answer != 0) continue;  // dismissed: kept for the next start
        document::Alignment kept;
        std::array<std::vector<render::KeptImage>, 2> images;
        if (!loadAlignmentImages(found, orphan.path, kept, images)) continue;
        applyAlignment(kept, std::move(images));
        markSaved(QString());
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
