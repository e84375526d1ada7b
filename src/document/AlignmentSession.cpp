#include "document/AlignmentSession.h"

#include <QFile>
#include <QFileInfo>

namespace document {

QString AlignmentSession::name() const {
    return path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path_).fileName();
}

void AlignmentSession::markSaved(const QString& path, unsigned pointsRevision, unsigned linesRevision) {
    path_ = path;
    unsaved_ = false;
    seenPoints_ = pointsRevision;
    seenLines_ = linesRevision;
}

void AlignmentSession::noteChange(unsigned pointsRevision, unsigned linesRevision) {
    unsaved_ = true;
    seenPoints_ = pointsRevision;
    seenLines_ = linesRevision;
}

QString AlignmentSession::startRecovery(std::unique_ptr<RecoveryStore> store) {
    store_ = std::move(store);
    const QString error = store_->claim();
    if (!error.isEmpty()) {
        store_.reset();
        return error;
    }
    writer_ = std::make_unique<RecoveryWriter>(store_->path());
    return {};
}

void AlignmentSession::postRecovery(Alignment snapshot) {
    if (!writer_) return;
    snapshot.savedAs = path_;
    writer_->post(std::move(snapshot));
}

void AlignmentSession::flushRecovery() {
    if (writer_) writer_->flush();
}

void AlignmentSession::clearRecovery() {
    if (!writer_) return;
    writer_->flush();
    QFile::remove(store_->path());
}

void AlignmentSession::endRecovery() {
    writer_.reset();
    if (store_) store_->removeOwn();
}

}  // namespace document
