#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "analysis/FitAnalysis.h"

namespace analysis {

// The figures that take long (leave-one-out errors, suspects, the models compared: a quarter of
// a second for a thousand pairs) worked out on a thread of their own, for the newest pairs only:
// a drag asks at every move, and only its last asking is answered. Answers come on that thread,
// with the ticket of their asking; until one comes, the last answer stands in for it.
class FiguresInBackground {
public:
    using Done = std::function<void(std::uint64_t ticket, const FitReport& report)>;
    FiguresInBackground() = default;
    ~FiguresInBackground();
    void setDone(Done done) { done_ = std::move(done); }  // before the first asking
    FiguresInBackground(const FiguresInBackground&) = delete;
    FiguresInBackground& operator=(const FiguresInBackground&) = delete;

    // Works out the figures of `input` (residuals only or not, all of them are); an asking not
    // yet begun is replaced. Its ticket.
    std::uint64_t ask(OwnedAnalysisInput input);
    std::uint64_t lastAsked() const;
    // `quick` (residuals only) with the last answer's slow figures, where that answer was for as
    // many pairs: what to show until the newest comes.
    FitReport withLastAnswer(FitReport quick) const;
    // Until every asking so far is answered (for tests and benchmarks).
    void waitUntilAnswered();

private:
    void work();

    Done done_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, answered_;
    std::optional<OwnedAnalysisInput> pending_;
    std::optional<FitReport> lastAnswer_;
    std::uint64_t asked_ = 0, answered_ticket_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace analysis
