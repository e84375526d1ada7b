#include "document/FileHash.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace document {

namespace {

// Reads the file in blocks; stops early (empty) when `stop` is set.
QString Sha256Of(const QString& path, const std::atomic<bool>* stop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (stop && stop->load()) return {};
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0) return {};
        if (read == 0) break;
        hash.addData(QByteArrayView(block.constData(), read));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// What identifies a file's bytes without reading them: a file rewritten or replaced changes its
// modification or status-change time (to the nanosecond), its size or its inode.
struct Stamp {
    long long size = -1, inode = 0, modified = 0, changed = 0;
    bool operator==(const Stamp&) const = default;
};
Stamp StampOf(const QString& path) {
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0 || !S_ISREG(s.st_mode)) return {};
    return {static_cast<long long>(s.st_size), static_cast<long long>(s.st_ino),
            static_cast<long long>(s.st_mtim.tv_sec) * 1000000000LL + s.st_mtim.tv_nsec,
            static_cast<long long>(s.st_ctim.tv_sec) * 1000000000LL + s.st_ctim.tv_nsec};
}

// Hashes already computed, by absolute path. A run hashes a few files; the cache stays small.
class HashCache {
public:
    QString find(const QString& path, const Stamp& stamp) {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(path);
        return it != entries_.end() && it->second.first == stamp ? it->second.second : QString();
    }
    void keep(const QString& path, const Stamp& stamp, const QString& hash) {
        std::lock_guard lock(mutex_);
        if (entries_.size() > 1000) entries_.clear();
        entries_[path] = {stamp, hash};
    }

private:
    std::mutex mutex_;
    std::map<QString, std::pair<Stamp, QString>> entries_;
};
HashCache& Cache() {
    static HashCache cache;
    return cache;
}

QString CachedSha256Of(const QString& file, const std::atomic<bool>* stop) {
    const QString path = QFileInfo(file).absoluteFilePath();
    const Stamp before = StampOf(path);
    if (before.size < 0) return {};
    if (QString known = Cache().find(path, before); !known.isEmpty()) return known;
    const QString hash = Sha256Of(path, stop);
    // Kept only when the file did not change while it was read.
    if (!hash.isEmpty() && StampOf(path) == before) Cache().keep(path, before, hash);
    return hash;
}

// One thread that hashes the files asked for, in turn; at the program's end it stops at once,
// leaving what is pending empty.
class HashingThread {
public:
    HashingThread() : thread_([this] { run(); }) {}
    ~HashingThread() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    std::shared_future<QString> request(const QString& path) {
        auto promise = std::make_shared<std::promise<QString>>();
        std::shared_future<QString> future = promise->get_future().share();
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({path, std::move(promise)});
        }
        wake_.notify_one();
        return future;
    }

private:
    struct Request {
        QString path;
        std::shared_ptr<std::promise<QString>> promise;
    };
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_.load() || !queue_.empty(); });
            if (stop_) {
                for (Request& r : queue_) r.promise->set_value({});
                return;
            }
            Request next = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            next.promise->set_value(CachedSha256Of(next.path, &stop_));
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

HashingThread& Hashing() {
    static HashingThread thread;
    return thread;
}

}  // namespace

QString Sha256OfFile(const QString& path) { return CachedSha256Of(path, nullptr); }

Sha256Later::Sha256Later(const QString& known) {
    std::promise<QString> promise;
    promise.set_value(known);
    value_ = promise.get_future().share();
}

Sha256Later Sha256Later::Of(const QString& path) {
    Sha256Later later;
    later.value_ = Hashing().request(path);
    return later;
}

QString Sha256Later::get() const { return value_.valid() ? value_.get() : QString(); }

bool Sha256Later::ready() const {
    return !value_.valid() || value_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace document
