/*
 * Keeps the recovery files and writes one of them. A session claims a new name and holds the lock
 * beside its file until removeOwn; orphans() takes the lock of each file no running session holds,
 * and the Orphan keeps that lock until remove or setAside lets it go. RecoveryWriter has one
 * thread that writes the newest posted snapshot; post, flush, written and that thread share
 * pending_, busy_, written_ and lastError_ under one mutex, signalled through wake_ and idle_.
 */
#include "document/RecoveryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

#include "document/AlignmentFile.h"

namespace document {

namespace {
const QString Prefix = QStringLiteral("recovery-");

// Only the suffix is replaced and its dot is kept, so recovery-ID.<suffix> is locked by
// recovery-ID.lock, the name orphans() finds with "*.lock" and maps back through completeBaseName.
QString LockPathOf(const QString& recoveryPath) {
    QString lock = recoveryPath;
    lock.chop(FileSuffix.size());
    return lock + "lock";
}

std::unique_ptr<QLockFile> NewLock(const QString& recoveryPath) {
    auto lock = std::make_unique<QLockFile>(LockPathOf(recoveryPath));
    // Held for a whole session: only a holder that no longer runs makes a lock stale, never age.
    lock->setStaleLockTime(0);
    return lock;
}
}  // namespace

RecoveryStore::RecoveryStore(QString folder) : folder_(folder.isEmpty() ? DefaultFolder() : std::move(folder)) {}

RecoveryStore::~RecoveryStore() = default;

QString RecoveryStore::DefaultFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) state = QDir::homePath() + "/.local/state";
    return state + "/tessaro";
}

QString RecoveryStore::claim() {
    if (!QDir().mkpath(folder_)) return QStringLiteral("the folder %1 cannot be made").arg(folder_);
    const QString name = Prefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + "." + FileSuffix;
    const QString path = QDir(folder_).filePath(name);
    auto lock = NewLock(path);
    // tryLock(0) does not wait: a fresh UUID name is expected to be free, so a lock that is held
    // is reported rather than waited for.
    if (!lock->tryLock(0)) return QStringLiteral("its lock %1 cannot be taken").arg(lock->error());
    path_ = path;
    lock_ = std::move(lock);
    return {};
}

std::vector<RecoveryStore::Orphan> RecoveryStore::orphans() const {
    std::vector<Orphan> found;
    const QFileInfoList files =
        QDir(folder_).entryInfoList({Prefix + "*." + FileSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files) {
        // This session's own file is never offered as an orphan.
        if (file.absoluteFilePath() == QFileInfo(path_).absoluteFilePath()) continue;
        std::shared_ptr<QLockFile> lock = NewLock(file.absoluteFilePath());
        if (!lock->tryLock(0)) continue;  // its session still runs, or another one is deciding on it
        found.push_back({file.absoluteFilePath(), file.lastModified(), std::move(lock)});
    }
    // Locks of ended sessions that never wrote a file: taking one and letting it go removes it.
    for (const QFileInfo& lockFile : QDir(folder_).entryInfoList({Prefix + "*.lock"}, QDir::Files)) {
        const QString recovery = lockFile.absolutePath() + "/" + lockFile.completeBaseName() + "." + FileSuffix;
        // A lock whose file exists is left alone, since the first loop has already decided on it.
        if (QFileInfo::exists(recovery)) continue;
        QLockFile stale(lockFile.absoluteFilePath());
        stale.setStaleLockTime(0);
        if (stale.tryLock(0)) stale.unlock();
    }
    return found;
}

void RecoveryStore::remove(Orphan& orphan) {
    // The file goes before its lock is let go, so no other session can take the lock while the
    // file is still there.
    QFile::remove(orphan.path);
    if (orphan.lock) orphan.lock->unlock();
    orphan.lock.reset();
}

QString RecoveryStore::setAside(Orphan& orphan) {
    const QFileInfo info(orphan.path);
    const QString aside = info.absoluteDir().filePath(QStringLiteral("unreadable-") + info.fileName());
    const bool moved = QFile::rename(orphan.path, aside);
    // The lock is let go whether or not the rename worked.
    if (orphan.lock) orphan.lock->unlock();
    orphan.lock.reset();
    return moved ? aside : QString();
}

void RecoveryStore::removeOwn() {
    if (path_.isEmpty()) return;
    QFile::remove(path_);
    if (lock_) lock_->unlock();
    lock_.reset();
    path_.clear();
}

// thread_ is declared last, so it starts only after the mutex, the flags and pending_ exist.
RecoveryWriter::RecoveryWriter(QString path) : path_(std::move(path)), thread_([this] { run(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // run() checks pending_ before stopping_, so a snapshot posted before destruction is still
    // written.
    thread_.join();
}

void RecoveryWriter::post(Alignment snapshot) {
    {
        std::lock_guard lock(mutex_);
        // Replaces any snapshot the thread has not yet taken, so only the newest is kept.
        pending_ = std::move(snapshot);
    }
    wake_.notify_one();
}

QString RecoveryWriter::flush() {
    std::unique_lock lock(mutex_);
    // busy_ matters because a snapshot being written has already left pending_.
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
    return lastError_;
}

int RecoveryWriter::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

void RecoveryWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return;  // stopping with nothing left to write
        Alignment snapshot = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        // The mutex is free during the write, so post() never waits for the disk.
        lock.unlock();
        const QString error = WriteAlignmentFile(path_, snapshot);
        lock.lock();
        busy_ = false;
        // Each write overwrites lastError_, so a later success clears an earlier failure.
        lastError_ = error;
        if (error.isEmpty()) ++written_;
        if (!pending_) idle_.notify_all();
    }
}

}  // namespace document
