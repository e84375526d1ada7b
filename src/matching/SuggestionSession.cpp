/*
 * Keeps a Suggest Pairs run and its resulting list tied to the images each came from. start
 * records the run's source, and end lists the result only when those images are still shown and
 * the run was not cancelled. follow cancels a run made from other images and clears a list made
 * from them.
 */
#include "matching/SuggestionSession.h"

namespace matching {

bool SuggestionSession::start(SuggestionRequest request, const SuggestionSource& from,
                              SuggestionJob::Progress progress, SuggestionJob::Done done) {
    if (job_.busy()) return false;
    runFrom_ = from;
    return job_.start(std::move(request), std::move(progress), std::move(done));
}

SuggestionSession::Ended SuggestionSession::end(const Suggestions& found, const SuggestionSource& shown) {
    job_.collect();
    // A run cancelled because the images changed ended on the change.
    if (!(runFrom_ == shown)) return Ended::ImagesChanged;
    if (found.failure == "cancelled") return Ended::Cancelled;
    list_.assign(found.pairs);
    listFrom_ = runFrom_;
    return Ended::Listed;
}

void SuggestionSession::follow(const std::function<SuggestionSource()>& shown) {
    if (idle()) return;
    const SuggestionSource now = shown();
    if (job_.busy() && !(runFrom_ == now)) job_.cancel();
    if (list_.size() == 0 || listFrom_ == now) return;
    list_.assign({});
    if (onCleared) onCleared();
}

}  // namespace matching
