#pragma once
#include "framework/BackgroundJob.h"
#include "fullres/AlignedExport.h"

namespace fullres {

// One export of the aligned image at a time, on a thread of its own, with progress and cancel.
class ExportJob : public framework::BackgroundJob<ExportResult> {
public:
    // Starts the export; false, doing nothing, while one is under way (started and not collected).
    bool start(ExportRequest request, Progress progress, Done done) {
        return BackgroundJob::start(
            [request = std::move(request)](const Progress& report, const std::atomic<bool>& cancel) {
                return ExportAligned(request, report, cancel);
            },
            std::move(progress), std::move(done));
    }
};

}  // namespace fullres
