/*
 * AlignmentSession tracks which file the document was last saved as or opened from, and whether
 * the work has changed since. It detects changes by comparing the host's pairs and lines revision
 * counters with the ones it last saw. Opening and saving go through the alignment file reader and
 * writer, and failures are reported through the host. Each noted change starts a one-second
 * single-shot timer; when it fires, a snapshot stamped with the current path is posted to the
 * recovery writer. Scheduling does nothing until startRecovery has made a writer. A save removes
 * the recovery file, and endRecovery drops the writer and the store's own file.
 */
#include "document/AlignmentSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "document/AlignmentFile.h"
#include "document/Wording.h"

namespace document {

namespace {
constexpr int RecoveryDelay = 1000;  // ms: at most one recovery write a second

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }
}  // namespace

AlignmentSession::AlignmentSession(SessionHost& host) : host_(host) {
    timer_.setSingleShot(true);
    timer_.setInterval(RecoveryDelay);
    // A change that arrives while the timer runs does not restart it, so a burst of edits gives
    // one snapshot a second after the first edit, not after the last.
    QObject::connect(&timer_, &QTimer::timeout, [this] { postRecovery(); });
}

AlignmentSession::~AlignmentSession() = default;

QString AlignmentSession::name() const {
    return path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path_).fileName();
}

// Changed images alone never count, so closing asks nothing about them.
bool AlignmentSession::workToLose() const { return unsaved_ && host_.work().hasPairsOrLines; }

void AlignmentSession::markSaved(const QString& path) {
    const SessionHost::Work work = host_.work();
    path_ = path;
    unsaved_ = false;
    seenPoints_ = work.pointsRevision;
    seenLines_ = work.linesRevision;
    host_.sessionChanged();
}

void AlignmentSession::noteChange() {
    const SessionHost::Work work = host_.work();
    unsaved_ = true;
    seenPoints_ = work.pointsRevision;
    seenLines_ = work.linesRevision;
    scheduleRecoveryWrite();
    host_.sessionChanged();
}

// Returns false only when both counters equal the ones last seen; a change to either one is noted.
bool AlignmentSession::noteChangesSince() {
    const SessionHost::Work work = host_.work();
    if (work.pointsRevision == seenPoints_ && work.linesRevision == seenLines_) return false;
    noteChange();
    return true;
}

bool AlignmentSession::open(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const DecodedAlignment decoded = ReadAlignmentFile(absolute);
    if (!decoded.alignment) {
        host_.tell(QStringLiteral("The alignment “%1” cannot be opened: %2.").arg(Native(absolute), decoded.error));
        return false;
    }
    // The host may refuse, and nothing is marked then; what it returns can differ from the file
    // when images were left out.
    const std::optional<Alignment> shown = host_.showAlignment(*decoded.alignment, absolute);
    if (!shown) return false;
    markSaved(absolute);
    // An image left out is a change from what the file holds.
    if (shown->images != decoded.alignment->images) noteChange();
    // This runs even when noteChange did not, so the recovery file is rewritten for the opened
    // work.
    scheduleRecoveryWrite();
    return true;
}

bool AlignmentSession::save(bool askName) {
    QString path = path_;
    if (askName || path.isEmpty()) {
        const QString suggested = path.isEmpty() ? QStringLiteral("Untitled.tessaro") : QFileInfo(path).fileName();
        path = host_.chooseSaveName(suggested);
        if (path.isEmpty()) return false;
        // A declined replace stops the save before anything is written.
        if (!CompleteSaveName(path, FileSuffix, [this](const QString& p) { return host_.confirmReplace(p); }))
            return false;
    }
    // A completed name may still be relative; path_ and the error message get the absolute one.
    path = QFileInfo(path).absoluteFilePath();
    const QString error = WriteAlignmentFile(path, host_.currentAlignment());
    if (!error.isEmpty()) {
        host_.tell(QStringLiteral("The alignment could not be saved as “%1”: %2.").arg(Native(path), error));
        return false;
    }
    markSaved(path);
    // The writer is flushed before the recovery file is removed, so no queued write lands after
    // the removal.
    clearRecovery();
    return true;
}

bool AlignmentSession::mayDiscardChanges() {
    if (!workToLose()) return true;
    switch (host_.askToSaveChanges(name())) {
    case SessionHost::SaveAnswer::Save: return save(false);
    case SessionHost::SaveAnswer::Discard: return true;
    case SessionHost::SaveAnswer::Cancel: return false;
    }
    // Reached only for a value outside the three answers, and treated as a cancel.
    return false;
}

QString AlignmentSession::startRecovery(std::unique_ptr<RecoveryStore> store) {
    store_ = std::move(store);
    const QString error = store_->claim();
    if (!error.isEmpty()) {
        // Without a writer, keepsRecovery stays false and scheduleRecoveryWrite does nothing.
        store_.reset();
        return error;
    }
    writer_ = std::make_unique<RecoveryWriter>(store_->path());
    offerRecovery();
    return {};
}

void AlignmentSession::offerRecovery() {
    for (RecoveryStore::Orphan& orphan : store_->orphans()) {
        const DecodedAlignment decoded = ReadAlignmentFile(orphan.path);
        if (!decoded.alignment) {
            // Cut short by the crash, damaged, or a newer version's: kept aside, never deleted.
            const QString aside = RecoveryStore::setAside(orphan);
            host_.tell(QStringLiteral("Work that Tessaro kept when it last ended cannot be read (%1). The file is kept as “%2”.")
                           .arg(decoded.error, Native(aside.isEmpty() ? orphan.path : aside)));
            continue;
        }
        const Alignment& found = *decoded.alignment;
        int segments = 0;
        // Segments from every side are summed, so the question reads, for example, "3 pairs, 5
        // line segments and 2 images".
        for (const auto& side : found.lines) segments += static_cast<int>(side.size());
        const QString contents =
            QStringLiteral("%1, %2 and %3")
                .arg(Counted(found.pairCount(), "pair", "pairs"), Counted(segments, "line segment", "line segments"),
                     Counted(found.images[0].files.size() + found.images[1].files.size(), "image", "images"));
        const SessionHost::RestoreAnswer answer = host_.askToRestore(orphan.written, contents);
        if (answer == SessionHost::RestoreAnswer::Discard) {
            RecoveryStore::remove(orphan);
            continue;
        }
        if (answer != SessionHost::RestoreAnswer::Restore) continue;  // kept for the next start
        // When the host refuses to show the work, the orphan stays for the next start.
        if (!host_.showAlignment(found, orphan.path)) continue;
        markSaved(found.savedAs);  // its name, as it was; the work itself is not saved
        noteChange();              // restored work is unsaved work, and now this session's to keep
        RecoveryStore::remove(orphan);
        // Only one orphan is restored; any later ones are neither asked about nor removed.
        break;
    }
}

void AlignmentSession::scheduleRecoveryWrite() {
    if (writer_ && !timer_.isActive()) timer_.start();
}

void AlignmentSession::postRecovery() {
    timer_.stop();
    if (!writer_) return;
    Alignment snapshot = host_.currentAlignment();
    // Stamped so that a restore can give the work back its name through markSaved.
    snapshot.savedAs = path_;
    writer_->post(std::move(snapshot));
}

void AlignmentSession::writeRecoveryNow() {
    if (!writer_) return;
    // A write that is still waiting for the timer is posted now, before the flush.
    if (timer_.isActive()) postRecovery();
    writer_->flush();
}

void AlignmentSession::clearRecovery() {
    timer_.stop();
    if (!writer_) return;
    writer_->flush();
    QFile::remove(store_->path());
}

void AlignmentSession::endRecovery() {
    timer_.stop();
    writer_.reset();
    if (store_) store_->removeOwn();
}

bool CompleteSaveName(QString& path, const QString& suffix, const std::function<bool(const QString&)>& confirmReplace) {
    // A name with any suffix stays as it is: "a.txt" is kept, while "work" becomes "work.tessaro".
    if (!QFileInfo(path).suffix().isEmpty()) return true;  // the save dialog asked about this name
    path += "." + suffix;
    if (!QFileInfo::exists(path)) return true;
    return confirmReplace(path);  // the dialog asked about the name as typed, not about this one
}

}  // namespace document
