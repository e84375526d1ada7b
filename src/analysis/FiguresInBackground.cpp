#include "analysis/FiguresInBackground.h"

#include <memory>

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

std::uint64_t FiguresInBackground::ask(const AnalysisInput& input) {
    Owned owned;
    const geometry::AlignmentPairs& p = input.pairs;
    owned.pairs = {std::vector<double>(p.blueX.begin(), p.blueX.end()), std::vector<double>(p.blueY.begin(), p.blueY.end()),
                   std::vector<double>(p.redX.begin(), p.redX.end()), std::vector<double>(p.redY.begin(), p.redY.end())};
    owned.used.assign(input.used.begin(), input.used.end());
    owned.needsAttention.assign(input.needsAttention.begin(), input.needsAttention.end());
    owned.input = input;
    std::uint64_t ticket;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ticket = ++asked_;
        pending_ = std::move(owned);
        if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    }
    wake_.notify_all();
    return ticket;
}

std::uint64_t FiguresInBackground::lastAsked() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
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
        Owned owned = std::move(*pending_);
        pending_.reset();
        const std::uint64_t ticket = asked_;
        lock.unlock();
        // The spans point into this copy, not the asker's columns.
        AnalysisInput& in = owned.input;
        in.pairs = {owned.pairs[0], owned.pairs[1], owned.pairs[2], owned.pairs[3]};
        const auto used = std::make_unique<bool[]>(owned.used.size() + 1);
        const auto attention = std::make_unique<bool[]>(owned.needsAttention.size() + 1);
        for (std::size_t k = 0; k < owned.used.size(); ++k) used[k] = owned.used[k];
        for (std::size_t k = 0; k < owned.needsAttention.size(); ++k) attention[k] = owned.needsAttention[k];
        in.used = {used.get(), owned.used.size()};
        in.needsAttention = {attention.get(), owned.needsAttention.size()};
        in.residualsOnly = false;
        const FitReport report = Analyse(in);
        if (done_) done_(ticket, report);
        lock.lock();
        answered_ticket_ = ticket;
        lock.unlock();
        answered_.notify_all();
    }
}

}  // namespace analysis
