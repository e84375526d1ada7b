/*
 * Runs the full analysis off the caller's thread and keeps only the newest request. ask puts its
 * input in one pending slot under the mutex, starting the worker on first use, and wakes it. The
 * worker takes that input and its ticket, analyses without the lock, and calls the done callback
 * on its own thread. It then stores the report and ticket and wakes anyone waiting. withLastAnswer
 * lays the stored slow figures over a quick report, and the destructor stops the worker and joins
 * it.
 */
#include "analysis/FiguresInBackground.h"

namespace analysis {

FiguresInBackground::~FiguresInBackground() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        pending_.reset();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::uint64_t FiguresInBackground::ask(OwnedAnalysisInput input) {
    // The worker always works out the slow figures, whatever the caller set.
    input.input.residualsOnly = false;
    std::uint64_t ticket;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ticket = ++asked_;
        // A newer ask overwrites an input the worker has not taken yet, so that input is never
        // analysed.
        pending_ = std::move(input);
        if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    }
    wake_.notify_all();
    return ticket;
}

std::uint64_t FiguresInBackground::lastAsked() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
}

FitReport FiguresInBackground::withLastAnswer(FitReport quick) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The slow figures are copied only when the pair counts match; otherwise `quick` comes back
    // unchanged.
    if (!lastAnswer_ || lastAnswer_->pairs.size() != quick.pairs.size()) return quick;
    const FitReport& last = *lastAnswer_;
    for (std::size_t k = 0; k < quick.pairs.size(); ++k) {
        quick.pairs[k].leaveOneOutCanvas = last.pairs[k].leaveOneOutCanvas;
        quick.pairs[k].leaveOneOutImage = last.pairs[k].leaveOneOutImage;
        quick.pairs[k].suspect = last.pairs[k].suspect;
    }
    quick.models = last.models, quick.supportedModel = last.supportedModel;
    quick.tooFewToTell = last.tooFewToTell, quick.splineSampled = last.splineSampled;
    return quick;
}

void FiguresInBackground::waitUntilAnswered() {
    std::unique_lock<std::mutex> lock(mutex_);
    answered_.wait(lock, [this] { return answered_ticket_ == asked_; });
}

void FiguresInBackground::work() {
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) return;
        const OwnedAnalysisInput input = std::move(*pending_);
        pending_.reset();
        // asked_ is this input's ticket, because ask sets it and pending_ under the same lock.
        const std::uint64_t ticket = asked_;
        lock.unlock();
        const FitReport report = Analyse(input.input);
        if (done_) done_(ticket, report);
        lock.lock();
        lastAnswer_ = report;
        answered_ticket_ = ticket;
        lock.unlock();
        answered_.notify_all();
    }
}

}  // namespace analysis
