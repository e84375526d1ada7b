#pragma once
#include <QString>
#include <QTimer>
#include <memory>

#include "document/Alignment.h"
#include "document/RecoveryStore.h"
#include "document/SessionHost.h"

namespace document {

// The alignment as the document being worked on: the file it was last saved as or opened from,
// whether there are changes since (and which revisions of the pairs and lines were last seen),
// opening, saving and what to do with unsaved work, and the recovery file kept of the work (its
// store, the writer on a thread of its own, and the pace of its writes). It asks its questions
// and reaches the work through its host.
class AlignmentSession {
public:
    explicit AlignmentSession(SessionHost& host);
    ~AlignmentSession();

    const QString& path() const { return path_; }
    // The file's name, or "Untitled".
    QString name() const;
    bool unsaved() const { return unsaved_; }
    // Work that closing would lose, and so asks about (and the title marks): unsaved pairs or
    // lines; images alone are files of their own.
    bool workToLose() const;
    // Saved as, or opened from, `path` (empty: untitled work): nothing unsaved.
    void markSaved(const QString& path);
    // Something changed: unsaved now, the revisions seen, a recovery write due.
    void noteChange();
    // Notes a change when the pairs or lines changed since last seen; true when they had.
    bool noteChangesSince();

    // ---- Opening and saving ----
    // Opens an alignment file: one that cannot be read is told of and the work left as it was;
    // images that are missing or changed are the host's to ask about. True when it was opened.
    bool open(const QString& path);
    // Saves to the current file, or asks for a name first (always when `askName`). True when saved.
    bool save(bool askName);
    // Before unsaved pairs or lines would be lost: asks whether to save them. False: cancelled.
    bool mayDiscardChanges();

    // ---- Recovery after a crash ----
    // Claims this session's recovery file in `store`'s folder and offers back work an ended
    // session left there. Empty on success, else the reason (the work goes on without one).
    QString startRecovery(std::unique_ptr<RecoveryStore> store);
    RecoveryStore* recoveryStore() const { return store_.get(); }
    bool keepsRecovery() const { return writer_ != nullptr; }
    // A recovery write is due within a second (at most one a second).
    bool recoveryPending() const { return timer_.isActive(); }
    // Writes what is due now and waits for it.
    void writeRecoveryNow();
    // What is saved needs no recovery: the file goes until the next change.
    void clearRecovery();
    // A clean end: the file goes and the lock is let go.
    void endRecovery();

    // A recovery write due within a second, unless one is already (at most one a second).
    void scheduleRecoveryWrite();

private:
    void postRecovery();
    void offerRecovery();

    SessionHost& host_;
    QString path_;
    bool unsaved_ = false;
    unsigned seenPoints_ = 0, seenLines_ = 0;
    std::unique_ptr<RecoveryStore> store_;
    std::unique_ptr<RecoveryWriter> writer_;
    QTimer timer_;  // paces recovery writes
};

// A name typed without a suffix gets `suffix`; when a file of that name exists, `confirmReplace`
// is asked (the save dialog asked only about the name as typed). False: not to be written.
bool CompleteSaveName(QString& path, const QString& suffix, const std::function<bool(const QString&)>& confirmReplace);

}  // namespace document
