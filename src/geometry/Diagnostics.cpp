/*
 * One process-wide handler: SetMessageHandler swaps it and returns the old, ShowMessage calls it
 * if set.
 */
#include "geometry/Diagnostics.h"

#include <utility>

namespace geometry {
namespace {
MessageHandler& CurrentHandler() {
    static MessageHandler handler;
    return handler;
}
}  // namespace

MessageHandler SetMessageHandler(MessageHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

void ShowMessage(std::string_view text) {
    if (auto& handler = CurrentHandler()) handler(text);
}

}  // namespace geometry
