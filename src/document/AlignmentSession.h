#pragma once
#include <QString>
#include <memory>

#include "document/Alignment.h"
#include "document/RecoveryStore.h"

namespace document {

// The alignment as the document being worked on: the file it was last saved as or opened from,
// whether there are changes since, which revisions of the pairs and lines were last seen, and
// the recovery file kept of the work (its store and the writer on a thread of its own).
class AlignmentSession {
public:
    const QString& path() const { return path_; }
    // The file's name, or "Untitled".
    QString name() const;
    bool unsaved() const { return unsaved_; }
    // Work that closing would lose, and so asks about (and the title marks): unsaved pairs or
    // lines; images alone are files of their own.
    bool workToLose(bool hasPairsOrLines) const { return unsaved_ && hasPairsOrLines; }
    // Saved as, or opened from, `path` (empty: untitled work): nothing unsaved.
    void markSaved(const QString& path, unsigned pointsRevision, unsigned linesRevision);
    // Something changed: unsaved now, the revisions seen.
    void noteChange(unsigned pointsRevision, unsigned linesRevision);
    // The pairs or lines changed since last seen.
    bool changedSince(unsigned pointsRevision, unsigned linesRevision) const {
        return pointsRevision != seenPoints_ || linesRevision != seenLines_;
    }

    // Recovery: claims this session's file in `store`'s folder. Empty on success, else the
    // reason (the work goes on without one).
    QString startRecovery(std::unique_ptr<RecoveryStore> store);
    RecoveryStore* recoveryStore() const { return store_.get(); }
    bool keepsRecovery() const { return writer_ != nullptr; }
    // Writes a snapshot aside (the file it came from named in it).
    void postRecovery(Alignment snapshot);
    // Waits for what was posted.
    void flushRecovery();
    // What is saved needs no recovery: the file goes until the next change.
    void clearRecovery();
    // A clean end: the file goes and the lock is let go.
    void endRecovery();

private:
    QString path_;
    bool unsaved_ = false;
    unsigned seenPoints_ = 0, seenLines_ = 0;
    std::unique_ptr<RecoveryStore> store_;
    std::unique_ptr<RecoveryWriter> writer_;
};

}  // namespace document
