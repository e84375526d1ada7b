#pragma once
#include <atomic>
#include <functional>
#include <thread>

namespace framework {

// One piece of long work at a time on a thread of its own, with progress and cancel: what a
// window shows as a progress bar while it goes on answering. The callbacks run on the work's
// thread; whoever shows them passes them on to its own. The job ends when `collect` is called
// after `done`.
template <typename Result>
class BackgroundJob {
public:
    using Progress = std::function<void(int percent)>;
    using Done = std::function<void(const Result&)>;
    using Work = std::function<Result(const Progress&, const std::atomic<bool>& cancel)>;

    BackgroundJob() = default;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;
    ~BackgroundJob() {  // work under way is cancelled and waited for
        cancel_ = true;
        collect();
    }

    // Starts the work; false, doing nothing, while one is under way (started and not collected).
    bool start(Work work, Progress progress, Done done) {
        if (busy()) return false;
        cancel_ = false;
        thread_ = std::thread([this, work = std::move(work), progress = std::move(progress), done = std::move(done)] {
            const Result result = work(progress, cancel_);
            if (done) done(result);
        });
        return true;
    }
    void cancel() { cancel_ = true; }
    bool busy() const { return thread_.joinable(); }
    // After `done` has run: the thread ends and other work may start.
    void collect() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
};

}  // namespace framework
