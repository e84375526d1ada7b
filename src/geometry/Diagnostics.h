#pragma once
#include <functional>
#include <string_view>

namespace geometry {

// Routines of this library report programming errors ("error in anyshift", ...) as a short
// message and then carry on. The window routes them to its message box; tests capture them.
using MessageHandler = std::function<void(std::string_view)>;

// Installs the handler and returns the previous one. With no handler, messages are dropped.
MessageHandler SetMessageHandler(MessageHandler handler);
void ShowMessage(std::string_view text);

}  // namespace geometry
