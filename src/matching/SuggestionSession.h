#pragma once
#include <array>
#include <functional>
#include <string>

#include "geometry/Orientation.h"
#include "matching/SuggestedPairs.h"
#include "matching/SuggestionList.h"

namespace matching {

// What suggestions are made from: each side's shown image, by its file, its turns and its size.
struct SuggestionSource {
    std::array<std::string, 2> file;
    std::array<geometry::Orientation, 2> turns;
    std::array<int, 2> width{}, height{};
    friend bool operator==(const SuggestionSource&, const SuggestionSource&) = default;
};

// Suggest Pairs' run under way and the list it left, with what each was made from. They belong to
// those images: a list kept in canvas fractions would sit on other features once another image
// is shown, or the same one turned, and Accept All would make wrong pairs of it.
class SuggestionSession {
public:
    // Starts a run made from `from`; false, doing nothing, while one is under way.
    bool start(SuggestionRequest request, const SuggestionSource& from, SuggestionJob::Progress progress,
               SuggestionJob::Done done);
    void cancel() { job_.cancel(); }
    bool busy() const { return job_.busy(); }

    enum class Ended { Listed, Cancelled, ImagesChanged };
    // A run's result, taken where the list is shown once the run is done: listed when it ran to
    // its end and `shown` is what it was made from; else the list before it stays.
    Ended end(const Suggestions& found, const SuggestionSource& shown);
    // The images shown now: a run made from others is cancelled (its end says so) and a list made
    // from others cleared, `onCleared` told. Nothing to do (and `shown` not needed) when idle.
    void follow(const std::function<SuggestionSource()>& shown);
    std::function<void()> onCleared;

    bool idle() const { return !job_.busy() && list_.size() == 0; }
    SuggestionList& list() { return list_; }
    const SuggestionList& list() const { return list_; }

private:
    SuggestionJob job_;
    SuggestionList list_;  // best first, not yet accepted or rejected
    SuggestionSource listFrom_, runFrom_;
};

}  // namespace matching
