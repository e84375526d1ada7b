/*
 * Runs one ExportAligned at a time on its own thread. start refuses while the thread is still
 * joinable and clears the cancel flag the export polls. collect joins the thread; the destructor
 * sets cancel before joining.
 */
#include "fullres/ExportJob.h"

namespace fullres {

ExportJob::~ExportJob() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
}

bool ExportJob::start(ExportRequest request, Progress progress, Done done) {
    if (busy()) return false;
    cancel_ = false;
    thread_ = std::thread([this, request = std::move(request), progress = std::move(progress), done = std::move(done)] {
        const ExportResult result = ExportAligned(request, progress, cancel_);
        if (done) done(result);
    });
    return true;
}

void ExportJob::collect() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace fullres
