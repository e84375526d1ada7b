#pragma once
#include <QString>
#include <future>

namespace document {

// The SHA-256 of a file's bytes in lower-case hex, read in blocks; empty when it cannot be read.
// A file hashed before in this process and unchanged since (the same size, modification and
// status-change times) is not read again.
QString Sha256OfFile(const QString& path);

// A file's SHA-256 computed aside: opening an image never waits for a pass over its whole file
// (that took longer than decoding a large PNG); whoever needs the hash (saving an alignment)
// gets it then, waiting only if it is not done yet. Copies share one computation.
class Sha256Later {
public:
    Sha256Later() = default;                 // no file: an empty hash
    explicit Sha256Later(const QString& known);  // already known
    // Queued on the hashing thread, which works through requests one at a time.
    static Sha256Later Of(const QString& path);

    QString get() const;  // waits for it if need be; empty when the file cannot be read
    bool ready() const;

private:
    std::shared_future<QString> value_;
};

}  // namespace document
