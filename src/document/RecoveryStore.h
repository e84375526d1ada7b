#pragma once
#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "document/Alignment.h"

namespace document {

// The recovery files in the user's state folder. Each running session owns one file and holds a
// lock beside it for as long as it runs, so two sessions never share a file, and a file whose
// lock nobody holds was left by a session that crashed or was killed.
class RecoveryStore {
public:
    // `folder` empty: $XDG_STATE_HOME/tessaro, else ~/.local/state/tessaro.
    explicit RecoveryStore(QString folder = {});
    ~RecoveryStore();

    static QString DefaultFolder();
    const QString& folder() const { return folder_; }

    // Makes this session's file name and takes its lock. Empty on success, else the reason.
    QString claim();
    // This session's recovery file; empty before claim().
    const QString& path() const { return path_; }

    // A file left by an ended session, locked by this one while it is decided on.
    struct Orphan {
        QString path;
        QDateTime written;
        std::shared_ptr<QLockFile> lock;
    };
    // Newest first.
    std::vector<Orphan> orphans() const;
    // Removes an orphan's file and its lock.
    static void remove(Orphan& orphan);
    // Keeps an orphan that cannot be read aside, renamed so that it is never offered again, and
    // lets its lock go; returns the new path (empty when it could not be renamed, and is left).
    static QString setAside(Orphan& orphan);
    // Removes this session's file (a clean end) and releases its lock.
    void removeOwn();

private:
    QString folder_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

// Writes snapshots of the alignment to one file on a thread of its own, so that the interface
// never waits for encoding or the disk; only the newest snapshot not yet written is kept.
class RecoveryWriter {
public:
    explicit RecoveryWriter(QString path);
    ~RecoveryWriter();  // writes what is pending, then ends the thread

    void post(Alignment snapshot);
    // Waits until everything posted is on disk (or failed); returns the last failure, if any.
    QString flush();
    int written() const;

private:
    void run();

    QString path_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<Alignment> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    int written_ = 0;
    QString lastError_;
    std::thread thread_;
};

}  // namespace document
