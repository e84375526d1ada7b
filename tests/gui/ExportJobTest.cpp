/*
 * Runs the full-resolution export job on its own, with no window. One test checks that a job takes
 * only one export at a time, reports progress and the result through callbacks, and stays busy
 * until collected. The other checks that cancelling from the progress callback, or destroying the
 * job mid-export, leaves no output file behind. A large plain image gives the export enough work
 * to report several times.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <future>

#include "fullres/ExportJob.h"

// The export job without a window: one export at a time on a thread of its own, reporting there;
// cancelled when asked, and when it goes while an export runs.

namespace {

class ExportJob : public testing::Test {
protected:
    void SetUp() override {
        // 3000 × 2400 pixels is large enough that the export reports progress more than once. Both
        // sides use the same file.
        QImage large(3000, 2400, QImage::Format_RGB32);
        large.fill(qRgb(30, 60, 90));
        ASSERT_TRUE(large.save(dir.filePath("large.png")));
        request.alignment.images[0] = {{{dir.filePath("large.png"), "", 3000, 2400, "", {}}}, 0};
        request.alignment.images[1] = request.alignment.images[0];
    }
    QTemporaryDir dir;
    fullres::ExportRequest request;
};

}  // namespace

TEST_F(ExportJob, RunsOneExportAtATimeAndReportsOnItsThread) {
    request.output = dir.filePath("whole.tif");
    std::promise<fullres::ExportResult> finished;
    std::atomic<int> reports{0};
    fullres::ExportJob job;
    // The callbacks run on the job's own thread, so the counter is atomic and the result comes
    // back through a promise.
    ASSERT_TRUE(job.start(request, [&](int) { ++reports; }, [&](const fullres::ExportResult& r) { finished.set_value(r); }));
    EXPECT_TRUE(job.busy());
    EXPECT_FALSE(job.start(request, {}, {})) << "a second export while one runs";
    const fullres::ExportResult whole = finished.get_future().get();
    EXPECT_TRUE(whole.ok) << whole.error.toStdString();
    EXPECT_GT(reports.load(), 1);
    EXPECT_TRUE(job.busy()) << "until collected";
    job.collect();
    EXPECT_FALSE(job.busy());
    EXPECT_TRUE(QFile::exists(request.output));
}

TEST_F(ExportJob, StopsWhenCancelledAndWhenItGoes) {
    fullres::ExportJob job;
    std::promise<fullres::ExportResult> stopped;
    request.output = dir.filePath("stopped.tif");
    // Cancelling from inside the progress callback, once 5 % is reached.
    ASSERT_TRUE(job.start(request, [&](int percent) { if (percent >= 5) job.cancel(); },
                          [&](const fullres::ExportResult& r) { stopped.set_value(r); }));
    const fullres::ExportResult cancelled = stopped.get_future().get();
    job.collect();
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(QFile::exists(request.output));

    {
        // Gone once the work is under way (it has reported progress), not before it starts.
        fullres::ExportJob leaving;
        request.output = dir.filePath("left.tif");
        std::promise<void> underWay;
        std::atomic<bool> said{false};
        leaving.start(request, [&](int percent) {
            // exchange makes sure the promise is set only once, since setting a promise twice
            // throws.
            if (percent > 0 && !said.exchange(true)) underWay.set_value();
        }, {});
        // Leaving the scope destroys the job while its export is still running.
        underWay.get_future().wait();
    }
    EXPECT_FALSE(QFile::exists(request.output));
    // Neither the output nor its ".part" file is left behind.
    EXPECT_FALSE(QFile::exists(request.output + ".part"));
}
