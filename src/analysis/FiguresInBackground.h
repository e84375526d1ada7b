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
// with the ticket of their asking.
class FiguresInBackground {
public:
    using Done = std::function<void(std::uint64_t ticket, const FitReport& report)>;
    FiguresInBackground() = default;
    ~FiguresInBackground();
    void setDone(Done done) { done_ = std::move(done); }  // before the first asking
    FiguresInBackground(const FiguresInBackground&) = delete;
    FiguresInBackground& operator=(const FiguresInBackground&) = delete;

    // Copies what `input` refers to; an asking not yet begun is replaced. Its ticket.
    std::uint64_t ask(const AnalysisInput& input);
    std::uint64_t lastAsked() const;
    // Until every asking so far is answered (for tests and benchmarks).
    void waitUntilAnswered();

private:
    struct Owned {
        std::array<std::vector<double>, 4> pairs;
        std::vector<char> used, needsAttention;  // as bools
        AnalysisInput input;
    };
    void work();

    Done done_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, answered_;
    std::optional<Owned> pending_;
    std::uint64_t asked_ = 0, answered_ticket_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace analysis
