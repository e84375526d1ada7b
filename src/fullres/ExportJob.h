#pragma once
#include <atomic>
#include <functional>
#include <thread>

#include "fullres/AlignedExport.h"

namespace fullres {

// One export of the aligned image at a time, on a thread of its own, with progress and cancel:
// what the window shows as a progress dialog. The callbacks run on the export's thread; whoever
// shows them passes them on to its own. The job ends when `collect` is called after `done`.
class ExportJob {
public:
    using Progress = std::function<void(int percent)>;
    using Done = std::function<void(const ExportResult&)>;

    ExportJob() = default;
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;
    ~ExportJob();  // an export under way is cancelled and waited for

    // Starts the export; false, doing nothing, while one is under way (started and not collected).
    bool start(ExportRequest request, Progress progress, Done done);
    void cancel() { cancel_ = true; }
    bool busy() const { return thread_.joinable(); }
    // After `done` has run: the thread ends and another export may start.
    void collect();

private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
};

}  // namespace fullres
